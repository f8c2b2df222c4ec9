#include "rp_orv_tools/osmmisc.h"

#include "rtl/exceptions.h"
#include "rtl/objptr.h"
#include "rtl/storage.h"
#include "rtl/variant.h"
#include "services/base_service_classes.h"
#include "services/xml_storage_factory.h"
#include "system/filesystem.h"
#include "util/module_factory.h"
#include "util/service_registration.h"

#include <string>
#include <vector>

namespace {

constexpr const char* source_path = "rp_orv_tools/osmmisc";

// The source lines the reader's system exceptions carry, one per failing step; traces and callers
// see these fixed numbers, whatever the layout of this file.
namespace line {
constexpr std::int32_t name_size = 23;
constexpr std::int32_t name_text = 26;
constexpr std::int32_t start_directory = 61;
constexpr std::int32_t child_count = 73;
constexpr std::int32_t child_node = 80;
constexpr std::int32_t add_services = 97;
constexpr std::int32_t trace_prefix = 105;
constexpr std::int32_t storage_factory = 122;
constexpr std::int32_t create_storage = 125;
constexpr std::int32_t node_count = 128;
constexpr std::int32_t node = 133;
} // namespace line

[[noreturn]] void Fail(std::int32_t line, oru::ResultCode rc, const char16_t* message) {
    oru::ThrowSystemException(source_path, line, rc, message);
}

// The code of a failed step: its own, or 0x80000040 "Unexpected" for a success that handed out
// nothing (the factory and the storage are outside modules; a null answer is not used).
oru::ResultCode OrUnexpected(oru::ResultCode rc) {
    return oru::Failed(rc) ? rc : oru::codes::unexpected;
}

oru::wstring_t Concat(std::initializer_list<const oru::wstring_t*> parts) {
    oru::wstring_t text;
    for (const oru::wstring_t* part : parts)
        text.append(*part);
    return text;
}

// The node's name as UTF-8.
std::string NodeName(oru::IStorage& node) {
    std::uint32_t size = 0;
    oru::ResultCode rc = node.GetName(nullptr, &size);
    if (oru::Failed(rc))
        Fail(line::name_size, rc, u"");
    std::string name(size, '\0');
    rc = node.GetName(name.data(), &size);
    if (oru::Failed(rc))
        Fail(line::name_text, rc, u"");
    name.resize(size);
    return name;
}

// Reads the attribute as the type; false when it is absent or does not convert.
bool ReadValue(oru::IStorage& node, const char* name, std::uint32_t type, oru::types::variant_t& value) {
    value.reset(type);
    return !oru::Failed(node.GetValue(name, value, nullptr));
}

[[noreturn]] void FailValue(const char* attribute) {
    oru::wstring_t message(u"ParseOSM error GetValueAs for: ");
    for (const char* c = attribute; *c; ++c)
        message.append(static_cast<char16_t>(*c));
    throw oru::RuntimeError(std::move(message));
}

oru::wstring_t RequiredText(oru::IStorage& node, const char* attribute) {
    oru::types::variant_t value;
    if (!ReadValue(node, attribute, oru::types::vt::wstring, value))
        FailValue(attribute);
    return value.as_wstring();
}

std::uint32_t RequiredNumber(oru::IStorage& node, const char* attribute) {
    oru::types::variant_t value;
    if (!ReadValue(node, attribute, oru::types::vt::uint32, value))
        FailValue(attribute);
    return value.as_uint32();
}

// A module text that stays inside the start folder: not empty, not absolute (no leading separator
// or drive prefix) and without ".." segments.
bool StaysInStartFolder(const oru::wstring_t& module) {
    if (module.empty() || oru::filesystem::IsSeparator(module[0]) ||
        (module.size() >= 2 && module[1] == u':'))
        return false;
    const char16_t* segment = module.begin();
    for (const char16_t* p = module.begin();; ++p) {
        if (p == module.end() || oru::filesystem::IsSeparator(*p)) {
            if (p - segment == 2 && segment[0] == u'.' && segment[1] == u'.')
                return false;
            if (p == module.end())
                return true;
            segment = p + 1;
        }
    }
}

// The interface ids of the component's "interface" children, in document order.
oru::types::vector_t<std::uint32_t> InterfaceIds(oru::IStorage& component) {
    std::uint32_t count = 0;
    oru::ResultCode rc = component.CountNodes(&count);
    if (oru::Failed(rc))
        Fail(line::child_count, rc, u"ParseOSM: Can't get nodes count");
    oru::types::vector_t<std::uint32_t> iids;
    for (std::uint32_t i = 0; i < count; ++i) {
        oru::objptr_t<oru::IStorage> child;
        rc = component.OpenNodeByIndex(i, child.put());
        if (oru::Failed(rc) || !child)
            Fail(line::child_node, OrUnexpected(rc), u"ParseOSM: Can't get node");
        if (NodeName(*child) == "interface")
            iids.push_back(RequiredNumber(*child, "iid"));
    }
    return iids;
}

void ParseComponent(oru::IServiceLocator* locator, oru::IStorage& component) {
    const oru::wstring_t module = RequiredText(component, "module");
    if (module == oru::wstring_t(u"postbox") || module == oru::wstring_t(u"vexlink"))
        return;
    oru::wstring_t module_path;
    oru::ResultCode rc = oru_helpers::GetStartDirectory(module_path);
    if (oru::Failed(rc))
        Fail(line::start_directory, rc, u"ParseOSM: Can't get current directory");
    const std::uint32_t clsid = RequiredNumber(component, "clsid");
    // The manifest is outside input: a module must come from the start folder itself. This check is
    // our own, so its exception carries the line of this file.
    if (!StaysInStartFolder(module)) {
        const oru::wstring_t head(u"ParseOSM: module '");
        const oru::wstring_t tail(u"' is not a name inside the start folder");
        oru::ThrowSystemException(source_path, __LINE__, oru::codes::invalid_argument,
                                  Concat({&head, &module, &tail}).c_str());
    }
    oru::filesystem::AppendPath(module_path, module);

    oru::types::variant_t value;
    std::uint32_t key =
        ReadValue(component, "service_key", oru::types::vt::uint32, value) ? value.as_uint32() : 0;
    oru::string_t prefix;
    if (ReadValue(component, "trace_prefix", oru::types::vt::string, value))
        prefix = value.as_string();
    oru::wstring_t name;
    if (ReadValue(component, "name", oru::types::vt::wstring, value))
        name = value.as_wstring();

    try {
        const oru::types::vector_t<std::uint32_t> iids = InterfaceIds(component);
        rc = oru_helpers::AddModuleFactory(locator, clsid, module_path.c_str());
        if (!oru::Failed(rc))
            rc = oru_helpers::AddServices(locator, clsid, iids, nullptr, key, nullptr);
        if (oru::Failed(rc))
            Fail(line::add_services, rc, u"ParseOSM: oru_helpers::AddServices failed");
        if (key == 0)
            key = clsid;
        // The manifest has no item for dependencies, so no dependency step follows here.
        if (!prefix.empty()) {
            rc = oru_helpers::AddServiceTracePrefix(locator, key, prefix);
            if (oru::Failed(rc))
                Fail(line::trace_prefix, rc, u"ParseOSM: oru_helpers::AddServiceTracePrefix failed");
        }
    } catch (const oru::Exception& e) {
        const oru::wstring_t head(u"ParseOSM error processing '");
        const oru::wstring_t middle(u"' from module ");
        throw oru::RuntimeError(Concat({&head, &name, &middle, &module}), e);
    }
}

} // namespace

void ParseOSM(oru::IServiceLocator* locator, const char16_t* path) {
    void* raw = nullptr;
    oru::ResultCode rc = oru::CreateInstance(locator, oru::base_services::xml_storage_factory,
                                             oru::IXmlStorageFactory::IID, &raw);
    if (oru::Failed(rc) || !raw)
        Fail(line::storage_factory, OrUnexpected(rc), u"ParseOSM: Can't get XmlStorageFatory");
    const auto factory =
        oru::objptr_t<oru::IXmlStorageFactory>::Attach(static_cast<oru::IXmlStorageFactory*>(raw));

    oru::objptr_t<oru::IStorage> storage;
    rc = factory->CreateStorageFromFile(oru::wstring_t(path), oru::xml_storage_read_only, storage.put());
    if (oru::Failed(rc) || !storage)
        Fail(line::create_storage, OrUnexpected(rc), u"ParseOSM: Can't create XmlStorage");

    std::uint32_t count = 0;
    rc = storage->CountNodes(&count);
    if (oru::Failed(rc))
        Fail(line::node_count, rc, u"ParseOSM: Can't get nodes count");
    for (std::uint32_t i = 0; i < count; ++i) {
        oru::objptr_t<oru::IStorage> node;
        rc = storage->OpenNodeByIndex(i, node.put());
        if (oru::Failed(rc) || !node)
            Fail(line::node, OrUnexpected(rc), u"ParseOSM: Can't get node");
        if (NodeName(*node) == "component")
            ParseComponent(locator, *node);
    }
}
