// The two XML storage factory services: "services.XmlStorageFactory" over files and
// "services.XmlStorageFactory2" over byte streams.
#include "class_factory.h"
#include "factories.h"
#include "xml_storage.h"

#include "services/xml_storage_factory.h"

namespace tl_service {
namespace {

// The object keeps no state of its own: path, flags and result pointer go straight to
// xml::OpenXmlFile, and its code comes back unchanged.
class XmlStorageFactory : public oru::IXmlStorageFactory {
public:
    using interfaces = oru::interface_list<oru::IXmlStorageFactory>;

    // Leaves the result pointer untouched, so a caller must test the code before reading it.
    oru::ResultCode CreateStorage(const char*, oru::IStorage**) override {
        return oru::codes::not_implemented;
    }
    oru::ResultCode CreateStorageFromFile(const oru::wstring_t& path, std::uint32_t flags,
                                          oru::IStorage** out) override {
        return xml::OpenXmlFile(path, flags, out);
    }

protected:
    // Protected, so that outside code cannot destroy the object with a plain delete or place it on
    // the stack.
    ~XmlStorageFactory() = default;
};

class XmlStorageFactory2 : public oru::IXmlStorageFactory2 {
public:
    using interfaces = oru::interface_list<oru::IXmlStorageFactory2>;

    oru::ResultCode CreateStorage(const char*, oru::IStorage**) override {
        return oru::codes::not_implemented;
    }
    // The stream is handed on without a null test here.
    oru::ResultCode CreateStorageFromIO(oru::IIO* stream, std::uint32_t flags, oru::IStorage** out) override {
        return xml::OpenXmlStream(stream, flags, out);
    }

protected:
    ~XmlStorageFactory2() = default;
};

} // namespace

// The two classes sit in an unnamed namespace, so other files can reach them only through these
// two functions.
oru::ResultCode MakeXmlStorageFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    return MakeClassFactory<XmlStorageFactory>(locator, out);
}

oru::ResultCode MakeXmlStorageFactory2(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    return MakeClassFactory<XmlStorageFactory2>(locator, out);
}

} // namespace tl_service
