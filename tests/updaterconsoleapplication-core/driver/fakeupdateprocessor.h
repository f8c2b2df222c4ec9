// The update processor of the console's test driver. What a run does is read from the environment:
//   REPLIVO_FAKE_RUN     steps separated by ";": file=NAME, percent=N, speed=N, result=N
//   (updateFinished(int)),
//                        finish=KEY (updateFinishedWithError(KEY), then updateFinished()), report=TEXT
//                        (a report line), newversion=SECONDS (the catalogue switch's newVersionLoaded),
//                        sleep=MS
//   REPLIVO_FAKE_MODE    "thread" (default: updateStarted(), then the steps on an engine thread), "inline"
//                        (the steps inside startLoading, before updateStarted(), as when a run ends inside
//                        the engine's start), "nostart" (nothing emitted), "throw" (startLoading raises
//                        "Task start failed")
//   REPLIVO_FAKE_CTOR    "system" or "bad_alloc": the constructor raises that exception
//   REPLIVO_FAKE_RECORD  the record file (RunRecord); REPLIVO_FAKE_AGREEMENTS the agreements' state file;
//   REPLIVO_FAKE_AGREEMENTS_FAIL an operation of the agreements record that fails;
//   REPLIVO_FAKE_NO_AGREEMENTS=1 the locator has no agreements record.
#pragma once

#include "fakeagreements.h"
#include "runrecord.h"

#include "rtl/service_locator.h"
#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "updateprocessor/iupdateprocessor.h"

#include <atomic>
#include <thread>

class IReportsManager;
class IUpdatableConfigManager;
class IUpdaterConfigurationModel;
class QPlimbContainer;

class FakeServiceLocator : public oru::IServiceLocator {
public:
    explicit FakeServiceLocator(FakeAgreements* agreements)
        : m_agreements(agreements) {}
    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }
    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t key, void** out) override;

private:
    FakeAgreements* m_agreements;
};

class FakeUpdateProcessor : public IUpdateProcessor {
    Q_OBJECT
public:
    Q_INVOKABLE FakeUpdateProcessor(IUpdaterConfigurationModel* model, QPlimbContainer* container);
    ~FakeUpdateProcessor() override;

    BindableInteger* percentValue() override { return &m_percent; }
    BindableInteger* eventValue() override { return &m_event; }
    BindableInteger* speedValue() override { return &m_speed; }
    BindableString* fileNameValue() override { return &m_fileName; }
    void startLoading(UpdateObjectMap loadingStructures) override;
    void stop() override {}
    void shutdown() override;
    void emitShedulerChanged() override {}
    void setTrpcLastUpdateDate(uint) override {}
    uint getTrpcLastUpdateDate() override { return 0; }
    void setAgreementManagerTaskStopTime() override {}
    void registerAgreementsInfo() override {}
    void setNewFormatDetectionWarning() override {}
    void emitUpdateFinished(int result) override { emit updateFinished(result); }
    oru::IServiceLocator* GetServiceLocator() override { return &m_locator; }

signals:
    // Declared again, as the bridge's processor does: only a connection by signature finds these.
    void updateStarted();
    void updateFinished();
    void updateFinished(int result);
    void updateFinishedWithError(QString result);

private:
    void recordRequest(const UpdateObjectMap& request);
    void play();

    IUpdaterConfigurationModel* m_model;
    QPlimbContainer* m_container;
    RunRecord m_record;
    FakeAgreements m_agreements;
    FakeServiceLocator m_locator;
    BindableInteger m_percent;
    BindableInteger m_event;
    BindableInteger m_speed;
    BindableString m_fileName;
    IReportsManager* m_reportsManager = nullptr;
    IUpdatableConfigManager* m_configManager = nullptr;
    std::thread m_engine;
};
