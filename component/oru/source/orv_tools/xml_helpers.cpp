/*
 * Reads an object from an XML stream in three steps: the stream becomes a storage, the storage is
 * wrapped in an adapter, and the adapter is deserialized into the target. Each step that fails
 * ends in a system exception, so the functions have no result to check.
 */
#include "orv_tools/xml_helpers.h"

#include "orv_tools/storage_serialize_helpers.h"
#include "orv_tools/values_free_storage_adapter.h"
#include "rtl/service_locator.h"
#include "rtl/storage.h"
#include "services/xml_storage_factory.h"

namespace orv_tools {

namespace {
// The mode the XML storage factory is given for a stream.
constexpr std::uint32_t xml_stream_mode = 1;
} // namespace

void CreateXmlStorageFromIO(oru::IServiceLocator* locator, oru::IIO* stream,
                            oru::objptr_t<oru::IStorage>& out) {
    oru::objptr_t<oru::IXmlStorageFactory2> factory;
    oru::ResultCode rc = oru::GetInterface(locator, 0, factory);
    if (oru::Failed(rc))
        oru::ThrowSystemException(xml_helpers_source, 50, rc, u"Failed to get oru::IXmlStorageFactory2");
    rc = factory->CreateStorageFromIO(stream, xml_stream_mode, out.put());
    // A success without a storage is reported as unexpected, so a caller that gets control back
    // can use the storage without a null test.
    if (oru::Failed(rc) || !out)
        oru::ThrowSystemException(xml_helpers_source, 51, oru::Failed(rc) ? rc : oru::codes::unexpected,
                                  u"CreateXmlStorageFromIO");
}

void ReadXmlObject(oru::IServiceLocator* locator, oru::IIO* stream, const oru::SerObjectRef& target) {
    // The adapter factory is fetched first, so when it is not available the exception comes before
    // the stream is touched.
    oru::objptr_t<oru::IValuesFreeStorageAdapterFactory> adapters;
    oru::ResultCode rc = oru::GetInterface(locator, 0, adapters);
    if (oru::Failed(rc))
        oru::ThrowSystemException(xml_helpers_source, 60, rc,
                                  u"Can not get IValuesFreeStorageAdapterFactory");
    oru::objptr_t<oru::IStorage> storage;
    CreateXmlStorageFromIO(locator, stream, storage);
    oru::objptr_t<oru::IStorage> adapter;
    rc = adapters->CreateValuesFreeStorageAdapter(storage.get(), adapter.put());
    // The conditional keeps the real code of a failure; unexpected is used only when the call
    // succeeded but handed out nothing.
    if (oru::Failed(rc) || !adapter)
        oru::ThrowSystemException(xml_helpers_source, 65, oru::Failed(rc) ? rc : oru::codes::unexpected,
                                  u"Can not CreateValuesFreeStorageAdapter");
    // The target is filled from the adapter, not from the storage itself. An exception from here
    // passes on unchanged, and the holders release their objects on that path as well.
    Deserialize(locator, adapter.get(), target);
    // The holders release the adapter, the storage and the factory, in this order.
}

} // namespace orv_tools
