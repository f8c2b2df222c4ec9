/*
 * Keeps one date both in memory and in a persistent storage node. The constructor loads the node
 * into m_state, the getter answers from that copy without touching the storage, and the setter
 * writes the node. Loading and saving pass the same meta info, whose field table describes the
 * record to the storage helper.
 */
#include "trpc_last_update.h"

#include "bridge_services.h"
#include "generic_factory_registration.h"
#include "trace_current_exception.h"

namespace {

const oru::SerObjDescriptorImpl<TrpcLastUpdateStruct> trpc_last_update_descriptor;
// A new member of the struct needs its own row before the end marker.
const oru::SerFieldInfo trpc_last_update_fields[] = {
    ORU_SER_FIELD(TrpcLastUpdateStruct, date, oru::ser::type_uint32, "date", 0),
    oru::ser_fields_end,
};

} // namespace

const oru::StructMetaInfo trpc_last_update_meta_info = {trpc_last_update_struct_id, "TrpcLastUpdateStruct",
                                                        sizeof(TrpcLastUpdateStruct), trpc_last_update_fields,
                                                        &trpc_last_update_descriptor};

TrpcLastUpdateImpl::TrpcLastUpdateImpl(oru::IServiceLocator* locator)
    : CompositeServiceStrategyHelper(locator) {
    m_storage.Initialize(locator);
    m_storage.LoadNode(trpc_last_update_node, &m_state, &trpc_last_update_meta_info);
}

oru::ResultCode TrpcLastUpdateImpl::SetLastUpdateDate(std::uint32_t date) {
    try {
        TrpcLastUpdateStruct next;
        next.date = date;
        // The copy is replaced only after the save, so a save that throws leaves the getter
        // answering the old date.
        m_storage.SaveNode(trpc_last_update_node, &next, &trpc_last_update_meta_info, &m_state);
        m_state = next;
        return oru::codes::no_error;
    } catch (...) {
        return traceCurrentException(Locator(), "TrpcLastUpdateImpl::SetLastUpdateDate");
    }
}

oru::ResultCode TrpcLastUpdateImpl::GetLastUpdateDate(std::uint32_t* date) {
    if (!date)
        return oru::codes::invalid_argument;
    *date = m_state.date;
    return oru::codes::no_error;
}

namespace bridge {

oru::ResultCode RegisterTrpcLastUpdateFactory(oru::IServiceLocator* locator) noexcept {
    return RegisterGenericObjectFactory<TrpcLastUpdateImpl>(locator, clsids::trpc_last_update);
}

} // namespace bridge
