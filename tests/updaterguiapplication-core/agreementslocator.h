// A real service locator that hands out the agreements record, as the update processor's private
// locator does: the framework's locator, the base services of tl_service (XML storage, storage
// serializer, structure meta-information registry) loaded from the module's full path, the extended
// environment whose variable Data names the record's folder, the persistent-storage provider and the
// agreements record itself, which keeps its facts in "<Data>/pstor.xml".
//
// AgreementsProcessor is an update processor for the dialogs' tests whose service locator is one of
// these. RecordingAgreements is a record that notes its setters' calls and fails one of them. Used by the
// tests and by the agreement driver, in their own processes.
#pragma once

#include "../application-core/fakeupdateprocessor.h"
#include "agreements.h"
#include "bridge_services.h"
#include "ireplivo_agreements.h"
#include "ireplivo_ext_environment.h"

#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "util/module_factory.h"
#include "util/qt_string.h"
#include "util/service_locator_impl.h"
#include "util/service_registration.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class AgreementsLocator {
public:
    /// With `record`, that object is registered in place of the real record.
    explicit AgreementsLocator(const QString& dataFolder, oru::IObject* record = nullptr)
        : m_locator(std::make_unique<oru::AutoObject<oru_helpers::SLocImpl>>()) {
        registerModuleClass(0x624d978f, {0x570372fa});                         // XML storage factory
        registerModuleClass(0x79131e29, {0x16fb48d6, 0x7cc64bff});             // storage serializer
        registerModuleClass(0xd7f83506, {0xa53230cb, 0xfe7da4e6, 0x9f0effd8}); // meta-information registry

        oru::objptr_t<oru::IObject> environment = bridge::NewExtEnvironment(get());
        require(oru_helpers::AddServices(get(), bridge::clsids::ext_environment,
                                         ids(bridge::service_iids::ext_environment), environment.get()),
                "environment");
        oru::objptr_t<IReplivoExtEnvironment> variables;
        require(oru::GetInterface(get(), 0, variables), "environment interface");
        require(variables->SetVariable(oru::wstring_t(u"Data"), ToOruString(dataFolder)), "Data");

        require(oru_helpers::AddClassFactory(get(), bridge::clsids::pstorage_provider,
                                             &updater_helpers::TestPStorageProviderFactoryCallback),
                "storage provider factory");
        require(oru_helpers::AddServices(get(), bridge::clsids::pstorage_provider,
                                         ids(bridge::service_iids::pstorage_provider)),
                "storage provider");
        if (!record)
            require(bridge::RegisterAgreementsFactory(get()), "agreements factory");
        require(oru_helpers::AddServices(get(), bridge::clsids::agreements,
                                         ids(bridge::service_iids::agreements), record),
                "agreements");
    }

    oru::IServiceLocator* get() { return m_locator.get(); }

    /// Every field of the record as the locator's record reads it.
    AgreementsState state() {
        oru::objptr_t<IReplivoAgreements> record;
        require(oru::GetInterface(get(), 0, record), "record");
        AgreementsState s;
        record->GetEula(&s.eula);
        record->GetEulaAcceptanceTime(&s.eulaAcceptanceTime);
        record->GetPrivacyPolicy(&s.privacyPolicy);
        record->GetOrvWasSet(&s.orvWasSet);
        record->GetOrvFactChangeTime(&s.orvFactChangeTime);
        record->GetOrv(&s.orv);
        record->GetAgreementManagerTaskStopTime(&s.agreementManagerTaskStopTime);
        return s;
    }

private:
    template <std::size_t N>
    static oru::types::vector_t<std::uint32_t> ids(const std::uint32_t (&values)[N]) {
        oru::types::vector_t<std::uint32_t> out;
        for (std::uint32_t id : values)
            out.push_back(id);
        return out;
    }

    static void require(oru::ResultCode code, const char* step) {
        if (oru::Failed(code))
            throw std::runtime_error(std::string("agreements locator: ") + step + " failed");
    }

    void registerModuleClass(oru::clsid_t clsid, std::initializer_list<std::uint32_t> interfaces) {
        std::string module = TL_SERVICE_MODULE;
        module.resize(module.size() - 3); // without ".so", as the framework appends it
        const oru::wstring_t name = oru::wstring_t::from_bytes(module.data(), module.data() + module.size());
        require(oru_helpers::AddModuleFactory(get(), clsid, name.c_str()), "module factory");
        oru::types::vector_t<std::uint32_t> list;
        for (std::uint32_t id : interfaces)
            list.push_back(id);
        require(oru_helpers::AddServices(get(), clsid, list), "module service");
    }

    std::unique_ptr<oru::AutoObject<oru_helpers::SLocImpl>> m_locator;
};

/// An update processor whose service locator hands out a real agreements record kept in dataFolder (or
/// `record`). Registered as an instance (it has no meta-object of its own, so it goes under
/// IUpdateProcessor's).
class AgreementsProcessor : public StubUpdateProcessor {
public:
    explicit AgreementsProcessor(const QString& dataFolder, oru::IObject* record = nullptr)
        : m_locator(dataFolder, record) {}
    oru::IServiceLocator* GetServiceLocator() override { return m_locator.get(); }

private:
    AgreementsLocator m_locator;
};

/// An agreements record that appends the name of every setter called to `calls` and answers
/// 0x80000045 from the one named `failing` (0 from every other operation).
class RecordingAgreementsImpl : public IReplivoAgreements {
public:
    using interfaces = oru::interface_list<IReplivoAgreements>;

    RecordingAgreementsImpl(std::vector<std::string>* calls, std::string failing)
        : m_calls(calls)
        , m_failing(std::move(failing)) {}

    oru::ResultCode SetEula(bool) override { return call("SetEula"); }
    oru::ResultCode GetEula(bool*) override { return 0; }
    oru::ResultCode SetEulaAcceptanceTime(const std::uint64_t&) override {
        return call("SetEulaAcceptanceTime");
    }
    oru::ResultCode GetEulaAcceptanceTime(std::uint64_t*) override { return 0; }
    oru::ResultCode SetPrivacyPolicy(bool) override { return call("SetPrivacyPolicy"); }
    oru::ResultCode GetPrivacyPolicy(bool*) override { return 0; }
    oru::ResultCode SetOrvWasSet(bool) override { return call("SetOrvWasSet"); }
    oru::ResultCode GetOrvWasSet(bool*) override { return 0; }
    oru::ResultCode SetOrvFactChangeTime(const std::uint64_t&) override {
        return call("SetOrvFactChangeTime");
    }
    oru::ResultCode GetOrvFactChangeTime(std::uint64_t*) override { return 0; }
    oru::ResultCode SetOrv(bool) override { return call("SetOrv"); }
    oru::ResultCode GetOrv(bool*) override { return 0; }
    oru::ResultCode SetAgreementManagerTaskStopTime(const std::uint64_t&) override {
        return call("SetAgreementManagerTaskStopTime");
    }
    oru::ResultCode GetAgreementManagerTaskStopTime(std::uint64_t*) override { return 0; }

    static constexpr oru::ResultCode failure = oru::codes::access_denied;

private:
    oru::ResultCode call(const char* name) {
        m_calls->push_back(name);
        return m_failing == name ? failure : oru::codes::no_error;
    }

    std::vector<std::string>* m_calls;
    std::string m_failing;
};

using RecordingAgreements = oru::Object<RecordingAgreementsImpl>;
