/*
 * Describes two structs to the serializer by means of constant tables, with no logic of its own.
 * For each struct a field list and a descriptor object are tied to a struct id, a name and a size
 * in a meta info record. The settings' vector fields reach the item's description through a shared
 * vector helper and a pointer to the item's meta info.
 */
#include "licensing/agreements_manager.h"

namespace licensing::agreements {

namespace {

namespace ser = oru::ser;
using Item = AgreementsManagerListItem;
using Settings = AgreementsManagerSettings;
using ItemVectorHelper = oru::SerVectorHelperImpl<oru::types::vector_t<Item>>;

const oru::SerObjDescriptorImpl<Item> item_descriptor;
const oru::SerObjDescriptorImpl<Settings> settings_descriptor;
// Takes the address of the pointer, not its value. That address is already fixed when this object
// is constructed, although the pointer itself is defined further down.
const ItemVectorHelper item_vector_helper(&agreements_manager_list_item_meta_info_ptr);

// No count goes with the list, so the end entry has to stay last and new fields go before it.
const oru::SerFieldInfo item_fields[] = {
    ORU_SER_FIELD(Item, value, ser::type_wstring, "value", 0),
    oru::ser_fields_end,
};

constexpr std::uint32_t item_id = agreements_manager_list_item_struct_id;
// All six lists hold the same item type, so they can share one helper and one struct id.
const oru::SerFieldInfo settings_fields[] = {
    ORU_SER_VECTOR_FIELD(Settings, list1, item_id, "list1", &item_vector_helper),
    ORU_SER_VECTOR_FIELD(Settings, list2, item_id, "list2", &item_vector_helper),
    ORU_SER_VECTOR_FIELD(Settings, list3, item_id, "list3", &item_vector_helper),
    ORU_SER_VECTOR_FIELD(Settings, list4, item_id, "list4", &item_vector_helper),
    ORU_SER_VECTOR_FIELD(Settings, list5, item_id, "list5", &item_vector_helper),
    ORU_SER_VECTOR_FIELD(Settings, list6, item_id, "list6", &item_vector_helper),
    ORU_SER_FIELD(Settings, first_value, ser::type_uint32, "firstValue", 0),
    ORU_SER_FIELD(Settings, second_value, ser::type_uint32, "secondValue", 0),
    oru::ser_fields_end,
};

} // namespace

const oru::StructMetaInfo agreements_manager_list_item_meta_info = {agreements_manager_list_item_struct_id,
                                                                    "AgreementsManagerListItem", sizeof(Item),
                                                                    item_fields, &item_descriptor};
const oru::StructMetaInfo agreements_manager_settings_meta_info = {
    agreements_manager_settings_struct_id, "AgreementsManagerSettings", sizeof(Settings), settings_fields,
    &settings_descriptor};
const oru::StructMetaInfo* const agreements_manager_list_item_meta_info_ptr =
    &agreements_manager_list_item_meta_info;

} // namespace licensing::agreements
