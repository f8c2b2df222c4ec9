/*
 * Serves one in-memory record through typed accessors and keeps it in step with a storage node.
 * The constructor fills the record from that node; after that the getters copy out of memory
 * without touching storage, while the setters write the whole record out before memory changes.
 * The public accessors only pick a field by pointer to member and leave the work to two templates.
 * Loading and saving share one field table and struct description, so both sides see the same
 * layout.
 */
#include "agreements.h"

#include "bridge_services.h"
#include "generic_factory_registration.h"
#include "trace_current_exception.h"

namespace {

namespace ser = oru::ser;

const oru::SerObjDescriptorImpl<AgreementsState> agreements_state_descriptor;
// A field added to AgreementsState needs a row here as well, or storage is not told about it. The
// closing ser_fields_end entry must stay last, because the table is handed on without an element
// count.
const oru::SerFieldInfo agreements_state_fields[] = {
    ORU_SER_FIELD(AgreementsState, eula, ser::type_bool, "eula", 0),
    ORU_SER_FIELD(AgreementsState, eulaAcceptanceTime, ser::type_datetime, "eulaAcceptanceTime", 0),
    ORU_SER_FIELD(AgreementsState, privacyPolicy, ser::type_bool, "privacyPolicy", 0),
    ORU_SER_FIELD(AgreementsState, orvWasSet, ser::type_bool, "orvWasSet", 0),
    ORU_SER_FIELD(AgreementsState, orv, ser::type_bool, "orv", 0),
    ORU_SER_FIELD(AgreementsState, orvFactChangeTime, ser::type_datetime, "orvFactChangeTime", 0),
    ORU_SER_FIELD(AgreementsState, agreementManagerTaskStopTime, ser::type_datetime,
                  "agreementManagerTaskStopTime", 0),
    oru::ser_fields_end,
};

} // namespace

// The size includes padding: eula takes 1 byte and 7 of padding, its time 8, the three flags 3 and
// 5 of padding, and the last two times 16, which gives 40.
const oru::StructMetaInfo agreements_state_meta_info = {agreements_state_struct_id, "AgreementsState",
                                                        sizeof(AgreementsState), agreements_state_fields,
                                                        &agreements_state_descriptor};

AgreementsImpl::AgreementsImpl(oru::IServiceLocator* locator)
    : CompositeServiceStrategyHelper(locator) {
    // The storage helper has to be given the locator before it can load. m_state already holds its
    // defaults at this point, and an exception from either step means no object comes into being.
    m_storage.Initialize(locator);
    m_storage.LoadNode(agreements_node, &m_state, &agreements_state_meta_info);
}

// T is deduced from both arguments, so the field and the value must have exactly the same type,
// bool or std::uint64_t here.
template <class T>
oru::ResultCode AgreementsImpl::SetAgreementsStateValue(T AgreementsState::*field, T value) noexcept {
    try {
        AgreementsState next = m_state;
        next.*field = value;
        m_storage.SaveNode(agreements_node, &next, &agreements_state_meta_info, &m_state);
        // Plain assignment of flags and integers cannot throw, so once the save has succeeded
        // memory is certain to follow it.
        m_state = next;
        return oru::codes::no_error;
    } catch (...) {
        // The function is noexcept, so an exception must become a result code here; escaping would
        // end the process.
        return traceCurrentException(Tracer(), "AgreementsImpl::SetAgreementsStateValue");
    }
}

template <class T>
oru::ResultCode AgreementsImpl::GetAgreementsStateValue(T AgreementsState::*field, T* value) const noexcept {
    if (!value)
        return oru::codes::invalid_argument;
    *value = m_state.*field;
    return oru::codes::no_error;
}

oru::ResultCode AgreementsImpl::SetEula(bool accepted) {
    return SetAgreementsStateValue(&AgreementsState::eula, accepted);
}
oru::ResultCode AgreementsImpl::GetEula(bool* accepted) {
    return GetAgreementsStateValue(&AgreementsState::eula, accepted);
}
oru::ResultCode AgreementsImpl::SetEulaAcceptanceTime(const std::uint64_t& time) {
    return SetAgreementsStateValue(&AgreementsState::eulaAcceptanceTime, time);
}
oru::ResultCode AgreementsImpl::GetEulaAcceptanceTime(std::uint64_t* time) {
    return GetAgreementsStateValue(&AgreementsState::eulaAcceptanceTime, time);
}
oru::ResultCode AgreementsImpl::SetPrivacyPolicy(bool accepted) {
    return SetAgreementsStateValue(&AgreementsState::privacyPolicy, accepted);
}
oru::ResultCode AgreementsImpl::GetPrivacyPolicy(bool* accepted) {
    return GetAgreementsStateValue(&AgreementsState::privacyPolicy, accepted);
}
oru::ResultCode AgreementsImpl::SetOrvWasSet(bool set) {
    return SetAgreementsStateValue(&AgreementsState::orvWasSet, set);
}
oru::ResultCode AgreementsImpl::GetOrvWasSet(bool* set) {
    return GetAgreementsStateValue(&AgreementsState::orvWasSet, set);
}
oru::ResultCode AgreementsImpl::SetOrvFactChangeTime(const std::uint64_t& time) {
    return SetAgreementsStateValue(&AgreementsState::orvFactChangeTime, time);
}
oru::ResultCode AgreementsImpl::GetOrvFactChangeTime(std::uint64_t* time) {
    return GetAgreementsStateValue(&AgreementsState::orvFactChangeTime, time);
}
// Leaves orvWasSet and orvFactChangeTime as they are. A caller that changes them together makes
// separate calls, each with its own save.
oru::ResultCode AgreementsImpl::SetOrv(bool agreed) {
    return SetAgreementsStateValue(&AgreementsState::orv, agreed);
}
oru::ResultCode AgreementsImpl::GetOrv(bool* agreed) {
    return GetAgreementsStateValue(&AgreementsState::orv, agreed);
}
oru::ResultCode AgreementsImpl::SetAgreementManagerTaskStopTime(const std::uint64_t& time) {
    return SetAgreementsStateValue(&AgreementsState::agreementManagerTaskStopTime, time);
}
oru::ResultCode AgreementsImpl::GetAgreementManagerTaskStopTime(std::uint64_t* time) {
    return GetAgreementsStateValue(&AgreementsState::agreementManagerTaskStopTime, time);
}

namespace bridge {

// Registers only the factory. The node is read when an object is made, so a load failure appears
// then and not in this result.
oru::ResultCode RegisterAgreementsFactory(oru::IServiceLocator* locator) noexcept {
    return RegisterGenericObjectFactory<AgreementsImpl>(locator, clsids::agreements);
}

} // namespace bridge
