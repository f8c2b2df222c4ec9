// IReplivoAgreements: the user's acceptance facts, kept across runs. Every setter saves the whole
// record at once (also when the value is unchanged) and keeps the old value when the save fails;
// getters never touch the storage. Date-times are 64-bit file times (100 ns ticks since 1601).
//
// Set/get pairs in this order; note that the Orv change time comes before the Orv answer. Setters
// answer 0 or the save's failure code, getters 0 (0x80000046 for a null pointer).
#pragma once

#include "rtl/object.h"

#include <cstdint>

struct IReplivoAgreements : oru::IObject {
    static constexpr oru::iid_t IID = 0x11866a3a;

    virtual oru::ResultCode SetEula(bool accepted) = 0;
    virtual oru::ResultCode GetEula(bool* accepted) = 0;
    virtual oru::ResultCode SetEulaAcceptanceTime(const std::uint64_t& time) = 0;
    virtual oru::ResultCode GetEulaAcceptanceTime(std::uint64_t* time) = 0;
    virtual oru::ResultCode SetPrivacyPolicy(bool accepted) = 0;
    virtual oru::ResultCode GetPrivacyPolicy(bool* accepted) = 0;
    // Whether the Orv question has been answered at least once.
    virtual oru::ResultCode SetOrvWasSet(bool set) = 0;
    virtual oru::ResultCode GetOrvWasSet(bool* set) = 0;
    virtual oru::ResultCode SetOrvFactChangeTime(const std::uint64_t& time) = 0;
    virtual oru::ResultCode GetOrvFactChangeTime(std::uint64_t* time) = 0;
    // The Orv answer: true takes part in the Orv statistics network.
    virtual oru::ResultCode SetOrv(bool agreed) = 0;
    virtual oru::ResultCode GetOrv(bool* agreed) = 0;
    // When the agreements task last finished.
    virtual oru::ResultCode SetAgreementManagerTaskStopTime(const std::uint64_t& time) = 0;
    virtual oru::ResultCode GetAgreementManagerTaskStopTime(std::uint64_t* time) = 0;

protected:
    ~IReplivoAgreements() = default;
};
