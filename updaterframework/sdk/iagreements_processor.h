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
    // A run of the agreements task has ended (also after a wait that timed out); emitted from the pool
    // thread of the run.
    void AgreementInfoWasSent();

public:
    // Starts one run of the agreements task of `locator` on Qt's global thread pool and returns at
    // once. Runs are not counted, queued or merged.
    virtual void SendAgreementInfo(oru::IServiceLocator* locator) = 0;
    // Blocks until no run started by SendAgreementInfo is still under way, so that the locator can be
    // shut down safely. Each run ends within about 10 s of its start.
    virtual void WaitForSends() = 0;

protected:
    IAgreementsProcessor() = default;
};

} // namespace licensing_init
