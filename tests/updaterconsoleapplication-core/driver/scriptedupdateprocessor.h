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

#include "fakeupdateprocessor.h" // StubUpdateProcessor of the application core tests

#include <atomic>
#include <thread>

class IReportsManager;
class IUpdatableConfigManager;
class IUpdaterConfigurationModel;
class QPlimbContainer;

class ScriptedUpdateProcessor : public StubUpdateProcessor {
    Q_OBJECT
public:
    Q_INVOKABLE ScriptedUpdateProcessor(IUpdaterConfigurationModel* model, QPlimbContainer* container);
    ~ScriptedUpdateProcessor() override;

    void startLoading(UpdateObjectMap loadingStructures) override;
    void shutdown() override;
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
    AgreementsLocator m_locator;
    IReportsManager* m_reportsManager = nullptr;
    IUpdatableConfigManager* m_configManager = nullptr;
    std::thread m_engine;
};
