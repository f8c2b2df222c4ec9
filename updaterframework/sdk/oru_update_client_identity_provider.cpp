/*
 * Fills an identity record from constants and the PCID, then gives the caller a copy in a
 * type-erased holder. The globals and the record's description are looked up during the call, so
 * the provider can be constructed before either is available. The caller's holder is touched only
 * after these lookups and the copy have succeeded.
 */
#include "oru_update_client_identity_provider.h"

#include "bridge_services.h"
#include "ireplivo_bl_globals.h"
#include "trace_current_exception.h"

#include "rtl/exceptions.h"
#include "rtl/struct_meta_info.h"

#include <algorithm>

namespace {

constexpr const char* source_unit = "oru_update_client_identity_provider";

} // namespace

OruUpdateClientIdentityProvider::OruUpdateClientIdentityProvider(oru::IServiceLocator* locator)
    : CompositeServiceStrategyHelper(locator) {}

oru::ResultCode OruUpdateClientIdentityProvider::GetIdentityInfo(oru::anyptr_t* info) {
    if (!info)
        return oru::codes::invalid_argument;
    try {
        oru::objptr_t<IReplivoBlGlobals> globals;
        oru::ResultCode rc = oru::GetInterface(Locator(), 0, globals);
        oru::CheckSystemResult(source_unit, __LINE__, rc, u"Can't access bl globals");
        updater::UpdateClientIdentityInfo record;
        rc = globals->GetPcid(record.pcid);
        oru::CheckSystemResult(source_unit, __LINE__, rc, u"Can't get pcid");
        record.product_id = 1489;
        record.product_byte = 0xFF;
        record.version_major = 4;
        record.version_minor = 1;
        record.version_build = 0;
        record.version_revision = 474;
        // std::copy does not check its target, so the record's array must have room for all the
        // words of the constant.
        std::copy(std::begin(identity_fixed_words), std::end(identity_fixed_words), record.fixed_words);

        const oru::StructMetaInfo* meta =
            oru::GetStructMetaInfo(Locator(), updater::update_client_identity_info_struct_id);
        // The record is a local variable, so the caller needs a copy that outlives this call.
        oru::anyptr_t copy = oru::anyptr_t::MakeCopy(&record, meta, Allocator());
        // Releases the old content here; the swap then leaves the local holder with nothing of the
        // caller's to clean up.
        info->Reset();
        info->swap(copy);
        return oru::codes::no_error;
    } catch (...) {
        return traceCurrentException(Locator(), "OruUpdateClientIdentityProvider::GetIdentityInfo");
    }
}

namespace bridge {

oru::objptr_t<oru::IObject> NewOruUpdateClientIdentityProvider(oru::IServiceLocator* locator) {
    // The count already starts at 1, so the holder adopts that reference.
    return oru::objptr_t<oru::IObject>::Attach(
        oru::Object<OruUpdateClientIdentityProvider>::New(locator, locator));
}

} // namespace bridge
