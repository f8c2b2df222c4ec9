// licensing_init::IAgreementsProcessor: runs the agreements manager's task, which reports the user's
// acceptance facts onward. The composition roots register one (RegisterAgreementsProcessor) and the
// update processor resolves it from the container (interface licensing_init::IAgreementsProcessor,
// tag "*").
#pragma once

#include <QObject>

namespace oru {
struct IServiceLocator;
} // namespace oru

namespace licensing_init {

class IAgreementsProcessor : public QObject {
    Q_OBJECT

signals:
    // A run of the agreements task has ended (also after a wait that timed out or was stopped); emitted
    // from the pool thread of the run.
    void AgreementInfoWasSent();

public:
    // Starts one run of the agreements task of `locator` on Qt's global thread pool and returns at
    // once. Runs are not counted, queued or merged.
    // The object and the locator must outlive the runs: the update processor's shutdown waits for
    // Qt's global pool before it shuts the locator down.
    virtual void SendAgreementInfo(oru::IServiceLocator* locator) = 0;
    // Ends at once the waits of the runs under way, and the waits of every later run, as a time-out
    // would end them (the task is left running). The update processor's shutdown calls it before it
    // waits for the pool, so that a task that never reports does not hold the shutdown up.
    virtual void StopWaiting() = 0;

protected:
    IAgreementsProcessor() = default;
};

} // namespace licensing_init
