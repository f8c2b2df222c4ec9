// The agreements record of the console's tests: its facts live in an INI file (so that a second
// run sees what the first wrote), every setter call is noted in the run's record file, and one operation
// can be made to fail.
#pragma once

#include "ireplivo_agreements.h"
#include "rtl/service_locator.h"

#include <QString>

#include <atomic>

class RunRecord;

class FakeAgreements : public IReplivoAgreements {
public:
    /// stateFile may be empty (facts start false and are not kept); failing names the operation that
    /// answers 0x80000045 ("GetEula", "SetOrv", ...), or is empty.
    FakeAgreements(QString stateFile, QString failing, RunRecord* record);

    std::int32_t AddRef() override { return ++m_refs; }
    std::int32_t Release() override { return --m_refs; }
    oru::ResultCode QueryInterface(oru::iid_t iid, void** out) override;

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

    std::int32_t references() const { return m_refs; }

private:
    oru::ResultCode set(const char* operation, const QString& key, const QString& value);
    oru::ResultCode get(const char* operation, const QString& key, bool* value) const;
    oru::ResultCode getTime(const char* operation, const QString& key, std::uint64_t* value) const;

    QString m_stateFile;
    QString m_failing;
    RunRecord* m_record;
    std::atomic<std::int32_t> m_refs{1};
};

/// A service locator that hands out the agreements record only (while available), without counting.
class AgreementsLocator : public oru::IServiceLocator {
public:
    explicit AgreementsLocator(FakeAgreements* agreements)
        : m_agreements(agreements) {}
    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }
    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t key, void** out) override;

    bool available = true;

private:
    FakeAgreements* m_agreements;
};
