// licensing_init::AgreementsProcessor: the agreements processor of both editions.
//
// Each SendAgreementInfo runs the body below once on Qt's global thread pool, holding a reference to
// the locator:
//   1. a new stop sink (licensing_init::StopNotification);
//   2. the agreements task (app_core::task_manager::task::ITask, key 0xd02d11a3); fails "Task getting
//      failed";
//   3. Start(0, sink); fails "Task failed to start";
//   4. a wait of at most 10000 ms for the sink's report (a time-out is no failure; StopWaiting ends it
//      as a time-out would);
//   5. at level 700 "Task stopped with result code 0x" and the reported result as 8 lower-case
//      hexadecimal digits (0x80000221 "Operation timeout" when the task has not reported);
//   6. AgreementInfoWasSent().
// A failure ends the run there: no trace line, no signal, and the task is not stopped.
#pragma once

#include "iagreements_processor.h"

#include <cstdint>
#include <mutex>
#include <vector>

class QPlimbContainer;

namespace licensing_init {

// How long a run waits for the agreements task's report.
constexpr std::uint32_t agreements_task_wait_ms = 10000;

class StopNotification;

class AgreementsProcessor : public IAgreementsProcessor {
    Q_OBJECT

public:
    Q_INVOKABLE AgreementsProcessor() = default;

    void SendAgreementInfo(oru::IServiceLocator* locator) override;
    void StopWaiting() override;

private:
    void run(oru::IServiceLocator* locator);
    // The sink of a run starts waiting (at once ended after StopWaiting), and stops.
    void beginWait(StopNotification* sink);
    void endWait(StopNotification* sink);

    std::mutex m_waitsLock;
    std::vector<StopNotification*> m_waits; // the sinks of the runs waiting now
    bool m_waitsStopped = false;
};

// Registers a new AgreementsProcessor in the container for licensing_init::IAgreementsProcessor
// (tag ""), owned by the container. Throws what the container's registration throws (the object is
// then deleted).
void RegisterAgreementsProcessor(QPlimbContainer& container);

} // namespace licensing_init
