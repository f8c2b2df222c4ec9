// AgreementsImpl: the agreements record (class 0xadf6687e, IReplivoAgreements), kept in the node
// "ReplivoAgreements" of its persistent storage. Every setter copies the state, writes the one value
// into the copy, saves the copy (also when the value is unchanged) and only then takes it over, so a
// failed save keeps the old value.
//
// Made on the locator's allocator by an oru::GenericObjectFactory; the count starts at 1. No lock:
// callers use it from the application thread.
#pragma once

#include "ireplivo_agreements.h"
#include "orv_tools/persistent_storage_helper.h"

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/ser_descriptor.h"

#include <cstdint>

// The persisted record, fields in declaration order; date-times are 64-bit file times.
struct AgreementsState {
    bool eula = false;
    std::uint64_t eulaAcceptanceTime = 0;
    bool privacyPolicy = false;
    bool orvWasSet = false;
    bool orv = false;
    std::uint64_t orvFactChangeTime = 0;
    std::uint64_t agreementManagerTaskStopTime = 0;

    friend bool operator==(const AgreementsState& a, const AgreementsState& b) {
        return a.eula == b.eula && a.eulaAcceptanceTime == b.eulaAcceptanceTime &&
               a.privacyPolicy == b.privacyPolicy && a.orvWasSet == b.orvWasSet && a.orv == b.orv &&
               a.orvFactChangeTime == b.orvFactChangeTime &&
               a.agreementManagerTaskStopTime == b.agreementManagerTaskStopTime;
    }
};
static_assert(sizeof(AgreementsState) == 40, "the agreements record is 40 bytes");

constexpr std::uint32_t agreements_state_struct_id = 0xc0741621;
constexpr const char agreements_node[] = "ReplivoAgreements";
extern const oru::StructMetaInfo agreements_state_meta_info;

class AgreementsImpl : public oru::CompositeServiceStrategyHelper, public IReplivoAgreements {
public:
    using interfaces = oru::interface_list<IReplivoAgreements>;

    // Loads the node (a missing one keeps the defaults); throws what the storage steps raise.
    explicit AgreementsImpl(oru::IServiceLocator* locator);
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    oru::ResultCode SetEula(bool accepted) override;
    oru::ResultCode GetEula(bool* accepted) override;
    oru::ResultCode SetEulaAcceptanceTime(const std::uint64_t& time) override;
    oru::ResultCode GetEulaAcceptanceTime(std::uint64_t* time) override;
    oru::ResultCode SetPrivacyPolicy(bool accepted) override;
    oru::ResultCode GetPrivacyPolicy(bool* accepted) override;
    oru::ResultCode SetOrvWasSet(bool set) override;
    oru::ResultCode GetOrvWasSet(bool* set) override;
    oru::ResultCode SetOrvFactChangeTime(const std::uint64_t& time) override;
    oru::ResultCode GetOrvFactChangeTime(std::uint64_t* time) override;
    oru::ResultCode SetOrv(bool agreed) override;
    oru::ResultCode GetOrv(bool* agreed) override;
    oru::ResultCode SetAgreementManagerTaskStopTime(const std::uint64_t& time) override;
    oru::ResultCode GetAgreementManagerTaskStopTime(std::uint64_t* time) override;

protected:
    ~AgreementsImpl() = default;

private:
    template <class T>
    oru::ResultCode SetAgreementsStateValue(T AgreementsState::*field, T value) noexcept;
    template <class T>
    oru::ResultCode GetAgreementsStateValue(T AgreementsState::*field, T* value) const noexcept;

    AgreementsState m_state;
    orv_tools::PersistentStorageHelper m_storage;
};
