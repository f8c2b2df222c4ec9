#include "agreements_processor.h"

#include "stop_notification.h"

#include "qplimbcontainer.h"

#include "app_core/task.h"
#include "licensing/agreements_manager.h"
#include "rtl/exceptions.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "util/trace_line.h"

#include <QThreadPool>

#include <algorithm>

namespace licensing_init {

namespace {

constexpr const char* source_unit = "init_licensing";

using app_core::task_manager::task::ITask;
using app_core::task_manager::task::ITaskStopEvents;

} // namespace

// One run of the agreements task up to its trace line; raises on failure.
void AgreementsProcessor::run(oru::IServiceLocator* locator) {
    using Notification = oru::Object<StopNotification>;
    const oru::objptr_t<Notification> notification =
        oru::objptr_t<Notification>::Attach(Notification::New(nullptr));
    oru::objptr_t<ITaskStopEvents> sink;
    if (oru::Failed(oru::QueryInterface(notification.get(), sink)))
        throw oru::BadQueryInterfaceException(ITaskStopEvents::IID);

    oru::objptr_t<ITask> task;
    const oru::ResultCode got = oru::GetInterface(locator, licensing::agreements::agreements_task_key, task);
    oru::CheckSystemResult(source_unit, __LINE__, got, u"Task getting failed");
    oru::CheckSystemResult(source_unit, __LINE__, task->Start(0, sink.get()), u"Task failed to start");

    // A time-out is no failure: the task is left running and the result still reads 0x80000221. So is
    // a wait that StopWaiting ended.
    beginWait(notification.get());
    notification->WaitFor(agreements_task_wait_ms);
    endWait(notification.get());

    const oru::objptr_t<oru::ITracer> tracer = oru::GetTracer(locator);
    oru::trace::TraceRecord record;
    if (record.Begin(tracer.get(), oru::trace::level_info)) {
        oru::trace::TraceLine line(record);
        oru::trace::PutText(line, "Task stopped with result code ");
        oru::trace::PutHex32(line, static_cast<std::uint32_t>(notification->Result()));
    }
}

void AgreementsProcessor::SendAgreementInfo(oru::IServiceLocator* locator) {
    // Decision: the run goes straight to Qt's global pool; QtConcurrent::run would do the same and hand
    // back a future that is dropped at once.
    oru::objptr_t<oru::IServiceLocator> held(locator);
    QThreadPool::globalInstance()->start([this, held] {
        try {
            run(held.get());
        } catch (...) {
            return; // a failed run ends here: no trace line, no signal
        }
        emit AgreementInfoWasSent();
    });
}

void AgreementsProcessor::StopWaiting() {
    const std::lock_guard<std::mutex> lock(m_waitsLock);
    m_waitsStopped = true;
    for (StopNotification* sink : m_waits)
        sink->EndWait();
}

void AgreementsProcessor::beginWait(StopNotification* sink) {
    const std::lock_guard<std::mutex> lock(m_waitsLock);
    if (m_waitsStopped)
        sink->EndWait();
    else
        m_waits.push_back(sink);
}

void AgreementsProcessor::endWait(StopNotification* sink) {
    const std::lock_guard<std::mutex> lock(m_waitsLock);
    m_waits.erase(std::remove(m_waits.begin(), m_waits.end(), sink), m_waits.end());
}

void RegisterAgreementsProcessor(QPlimbContainer& container) {
    auto* processor = new AgreementsProcessor;
    try {
        container.registerInstance<IAgreementsProcessor, AgreementsProcessor>(processor, QString());
    } catch (...) {
        delete processor;
        throw;
    }
}

} // namespace licensing_init
