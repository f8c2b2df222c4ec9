/*
 * Makes four updater structs known to the runtime, so that code holding only a struct id can get
 * the name, size, field table and descriptor. Each struct has a field table and a descriptor,
 * joined by a StructMetaInfo constant, and the provider's list points to these constants.
 * RegisterStructDescriptions hands the provider to the registration service; from then on lookups
 * only read constant data. A further struct needs all of these pieces and an entry in the list,
 * without which its id is not found.
 */
#include "struct_descriptions.h"

#include "updater/component_filter.h"
#include "updater/update_client_identity.h"

#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/provider_registration.h"
#include "rtl/service_locator.h"
#include "rtl/struct_meta_info.h"

#include <cstddef>

namespace updater_engine {

namespace {

namespace ser = oru::ser;
using updater::RetranslationFilterValue;
using updater::StandardFilterValue;
using updater::TargetFilterValue;
using updater::UpdateClientIdentityInfo;

// Decision: the lists of the filter values hold plain texts, which no record type describes; they
// are left out of the field tables (the descriptors still construct, copy and compare them).
const oru::SerFieldInfo target_fields[] = {
    ORU_SER_FIELD(TargetFilterValue, text, ser::type_wstring, "text", 0),
    ORU_SER_FIELD(TargetFilterValue, switches, ser::type_binary, "switches", ser::flag_binary),
    ORU_SER_FIELD(TargetFilterValue, target_kind, ser::type_uint32, "target_kind", 0),
    oru::ser_fields_end,
};

// In all four tables a binary field carries flag_binary as well as type_binary, while text and
// number fields have no flags. The end marker closes each table, as StructMetaInfo is given no
// field count.
const oru::SerFieldInfo standard_fields[] = {
    ORU_SER_FIELD(StandardFilterValue, text, ser::type_wstring, "text", 0),
    ORU_SER_FIELD(StandardFilterValue, switches, ser::type_binary, "switches", ser::flag_binary),
    ORU_SER_FIELD(StandardFilterValue, own_components, ser::type_binary, "own_components", ser::flag_binary),
    ORU_SER_FIELD(StandardFilterValue, retranslate, ser::type_binary, "retranslate", ser::flag_binary),
    oru::ser_fields_end,
};

// The first four rows match those of standard_fields but name this struct, because a row belongs
// to the type in its first argument. A change to a shared field has to be made in both tables.
const oru::SerFieldInfo retranslation_fields[] = {
    ORU_SER_FIELD(RetranslationFilterValue, text, ser::type_wstring, "text", 0),
    ORU_SER_FIELD(RetranslationFilterValue, switches, ser::type_binary, "switches", ser::flag_binary),
    ORU_SER_FIELD(RetranslationFilterValue, own_components, ser::type_binary, "own_components",
                  ser::flag_binary),
    ORU_SER_FIELD(RetranslationFilterValue, retranslate, ser::type_binary, "retranslate", ser::flag_binary),
    ORU_SER_FIELD(RetranslationFilterValue, destination, ser::type_wstring, "destination", 0),
    ORU_SER_FIELD(RetranslationFilterValue, retranslate_diffs, ser::type_binary, "retranslate_diffs",
                  ser::flag_binary),
    ORU_SER_FIELD(RetranslationFilterValue, word1, ser::type_uint32, "word1", 0),
    ORU_SER_FIELD(RetranslationFilterValue, word2, ser::type_uint32, "word2", 0),
    ORU_SER_FIELD(RetranslationFilterValue, word3, ser::type_uint32, "word3", 0),
    oru::ser_fields_end,
};

// The version is described as four separate numbers, from major to revision, and not as one packed
// value.
const oru::SerFieldInfo identity_fields[] = {
    ORU_SER_FIELD(UpdateClientIdentityInfo, product_id, ser::type_uint32, "product_id", 0),
    ORU_SER_FIELD(UpdateClientIdentityInfo, product_byte, ser::type_binary, "product_byte", ser::flag_binary),
    ORU_SER_FIELD(UpdateClientIdentityInfo, pcid, ser::type_binary, "pcid", ser::flag_binary),
    ORU_SER_FIELD(UpdateClientIdentityInfo, version_major, ser::type_uint32, "version_major", 0),
    ORU_SER_FIELD(UpdateClientIdentityInfo, version_minor, ser::type_uint32, "version_minor", 0),
    ORU_SER_FIELD(UpdateClientIdentityInfo, version_build, ser::type_uint32, "version_build", 0),
    ORU_SER_FIELD(UpdateClientIdentityInfo, version_revision, ser::type_uint32, "version_revision", 0),
    ORU_SER_FIELD(UpdateClientIdentityInfo, fixed_words, ser::type_binary, "fixed_words", ser::flag_binary),
    oru::ser_fields_end,
};

// The constants at the end of the file keep the addresses of these descriptors, so they need
// static storage like the tables.
const oru::SerObjDescriptorImpl<TargetFilterValue> target_descriptor;
const oru::SerObjDescriptorImpl<StandardFilterValue> standard_descriptor;
const oru::SerObjDescriptorImpl<RetranslationFilterValue> retranslation_descriptor;
const oru::SerObjDescriptorImpl<UpdateClientIdentityInfo> identity_descriptor;

// The module's one provider, alive as long as the module (which is never unloaded).
class DescriptionProvider : public oru::IStructMetaInfoProvider {
public:
    using interfaces = oru::interface_list<oru::IStructMetaInfoProvider>;

    oru::ResultCode GetStructCount(std::uint32_t* count) override {
        // The count comes from the list itself, so it follows when an entry is added; at present
        // it is 4.
        if (!count)
            return oru::codes::invalid_argument;
        *count = static_cast<std::uint32_t>(std::size(all));
        return oru::codes::no_error;
    }
    oru::ResultCode GetStructMetaInfo(std::uint32_t struct_id, const oru::StructMetaInfo** meta) override {
        if (!meta)
            return oru::codes::invalid_argument;
        // A plain search is enough for so short a list. The ids must differ, since the first match
        // wins, and an unknown id leaves *meta as the caller set it.
        for (const oru::StructMetaInfo* info : all)
            if (info->struct_id == struct_id) {
                *meta = info;
                return oru::codes::no_error;
            }
        return oru::codes::not_found;
    }

private:
    // Holds addresses only, which is why the constants may be defined further down and the list
    // can still be constexpr.
    static constexpr const oru::StructMetaInfo* all[] = {
        &target_filter_value_meta_info, &standard_filter_value_meta_info,
        &retranslation_filter_value_meta_info, &update_client_identity_info_meta_info};
};

} // namespace

// Id, name, size, table and descriptor must all be those of one struct. The tables share one type,
// so another struct's table here would compile without complaint.
const oru::StructMetaInfo target_filter_value_meta_info = {updater::target_filter_value_struct_id,
                                                           "TargetFilterValue", sizeof(TargetFilterValue),
                                                           target_fields, &target_descriptor};
const oru::StructMetaInfo standard_filter_value_meta_info = {
    updater::standard_filter_value_struct_id, "StandardFilterValue", sizeof(StandardFilterValue),
    standard_fields, &standard_descriptor};
// sizeof covers the whole struct, including the members that its field table leaves out, so the
// size cannot be worked out from the rows.
const oru::StructMetaInfo retranslation_filter_value_meta_info = {
    updater::retranslation_filter_value_struct_id, "RetranslationFilterValue",
    sizeof(RetranslationFilterValue), retranslation_fields, &retranslation_descriptor};
const oru::StructMetaInfo update_client_identity_info_meta_info = {
    updater::update_client_identity_info_struct_id, "UpdateClientIdentityInfo",
    sizeof(UpdateClientIdentityInfo), identity_fields, &identity_descriptor};

// The provider is a local static, made at the first call and used again by later ones, so the
// pointer given to the registration stays valid after the return. When the registration interface
// cannot be had, its code is returned and nothing is registered.
oru::ResultCode RegisterStructDescriptions(oru::IServiceLocator* locator) noexcept {
    static oru::AutoObjectBase<DescriptionProvider> provider;
    oru::objptr_t<oru_helpers::IMetaInfoProviderRegistration> registration;
    const oru::ResultCode rc = oru::GetInterface(locator, 0, registration);
    if (oru::Failed(rc))
        return rc;
    return registration->RegisterProvider(static_cast<oru::IStructMetaInfoProvider*>(&provider));
}

} // namespace updater_engine
