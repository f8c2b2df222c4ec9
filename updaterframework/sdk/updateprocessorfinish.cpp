// The end of an update run, the stop operation and shutdown of UpdateProcessor.
#include "updateprocessor.h"

#include "iagreements_processor.h"
#include "trace_current_exception.h"
#include "updateprocessorsteps.h"

#include "reports/ireportsmanager.h"
#include "settings/bindabledatetime.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/shedulersettings.h"

#include "app_core/task.h"
#include "licensing/agreements_manager.h"
#include "orv/orv_client.h"
#include "rtl/object_impl.h"
#include "updater/report_formatter.h"
#include "updater/universal_update_settings.h"
#include "util/trace_line.h"
#include "util/trace_result.h"

#include "platform/event.h"

#include <QDateTime>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr std::uint32_t flush_wait_ms = 7500;

// The statistics names handed to the flush, built when the library loads.
const oru::types::vector_t<oru::string_t> statistics_names = [] {
    oru::types::vector_t<oru::string_t> names;
    names.push_back(oru::string_t("S"));
    names.push_back(oru::string_t("Z"));
    return names;
}();

// The completion callback of one statistics flush: it sets the event, whatever the client reports.
class OrvStatFlushCompletionCallback : public orv::IOrvFlushCompletionCallback {
public:
    using interfaces = oru::interface_list<orv::IOrvFlushCompletionCallback>;

    oru::ResultCode OnFlushCompleted(oru::ResultCode) override {
        m_done.set();
        return oru::codes::no_error;
    }

    platform::manual_reset_event& done() { return m_done; }

protected:
    ~OrvStatFlushCompletionCallback() = default;

private:
    platform::manual_reset_event m_done;
};

void traceFlushResult(oru::IServiceLocator* locator, oru::ResultCode result) {
    if (!oru::Failed(result)) {
        update_processor::traceLine(locator, oru::trace::level_info, "\tRpvo\tflushed statisctics");
        return;
    }
    oru::objptr_t<oru::ITracer> tracer;
    oru::GetInterface(locator, 0, tracer);
    oru::trace::TraceRecord record;
    if (!record.Begin(tracer.get(), oru::trace::level_error))
        return;
    oru::trace::TraceLine line(record);
    oru::trace::PutText(line, "\tRpvo\tfailed to flush statisctics:");
    try {
        oru::trace::PutResultWithText(line, result);
    } catch (...) {
        // a result text that cannot be converted: the line goes as far as it got
    }
    line.Commit();
}

} // namespace

QString UpdateProcessor::resultText(std::int32_t result, const QString& taskText, bool newFormatWarning) {
    if (newFormatWarning)
        return QStringLiteral("New bases description detected. Please, update you version of Replivo");
    if (result == 0)
        return QStringLiteral("Retranslation successful");
    if (result == 1)
        return QStringLiteral("All files are up-to-date");
    return taskText;
}

void UpdateProcessor::finishUpdate(std::int32_t result, const QString& text) {
    // The run is over for startLoading once this returns or throws.
    struct RunEnd {
        std::atomic<bool>& underWay;
        ~RunEnd() { underWay.store(false); }
    } runEnd{m_runUnderWay};

    // 1. LastUpdate, written on the model's thread ahead of the signals below.
    BindableDateTime* lastUpdate = m_model->shedulerSettings()->LastUpdate();
    const QDateTime now = QDateTime::currentDateTime();
    if (lastUpdate->thread() == QThread::currentThread())
        lastUpdate->setValue(now);
    else
        QMetaObject::invokeMethod(
            lastUpdate, [lastUpdate, now] { lastUpdate->setValue(now); }, Qt::QueuedConnection);

    // 2. to 7.
    const QString line = resultText(result, text, m_newFormatWarning.load());
    if (IReportsManager* reportsManager = m_reportsManager.load())
        reportsManager->appendReportFile(line);
    emit updateFinishedWithError(QString(line).replace(QLatin1Char(' '), QLatin1Char('_')));
    oru::GetInterface<IReportFormatter>(GetServiceLocator())->PlaceFooter();
    m_runUnderWay.store(false);
    emit updateFinished();
}

void UpdateProcessor::stop() {
    if (m_shutDown || m_stopFuture.isRunning())
        return;
    m_stopFuture = QtConcurrent::run(QThreadPool::globalInstance(), [this] { runStopOperation(); });
}

void UpdateProcessor::runStopOperation() {
    try {
        oru::objptr_t<app_core::task_manager::task::ITask> task;
        UPDATE_PROCESSOR_CHECK(
            oru::GetInterface(GetServiceLocator(), updater::universal_update_task_clsid, task),
            "Task getting failed");
        UPDATE_PROCESSOR_CHECK(task->Stop(), "Task stop failed");
        // The report line reads as the run's other texts do; its key (blanks made "_") stays
        // "Operation_cancelled".
        finishUpdate(oru::codes::operation_cancelled, QStringLiteral("Operation cancelled"));
    } catch (...) {
        traceCurrentException(GetServiceLocator(), "UpdateProcessor::runStopOperation");
    }
}

void UpdateProcessor::sendAgreementInfo() {
    if (m_shutDown)
        return;
    if (licensing_init::IAgreementsProcessor* agreementsProcessor = m_agreementsProcessor.data())
        agreementsProcessor->SendAgreementInfo(GetServiceLocator());
}

void UpdateProcessor::shutdown() {
    if (m_shutDown)
        return;
    m_agreementsTimer.stop();
    // Decision: an agreements send still waiting for its task (up to 10000 ms) is told to stop waiting,
    // so that the whole shutdown stays within the flush's 7500 ms instead of adding the two.
    if (licensing_init::IAgreementsProcessor* agreementsProcessor = m_agreementsProcessor.data())
        agreementsProcessor->StopWaiting();
    waitForPoolWork();
    m_shutDown = true;

    m_eventsSubscription.unsubscribe();
    m_agreementsTimer.stop();
    disconnect(m_timerConnection);
    disconnect(m_agreementsConnection);
    m_agreementsManager.reset();
    traceFlushResult(GetServiceLocator(), flushOrvStatistics(GetServiceLocator()));
    static_cast<oru::IShutdown&>(m_locator).Shutdown();
}

oru::ResultCode UpdateProcessor::flushOrvStatistics(oru::IServiceLocator* locator) {
    using Callback = oru::Object<OrvStatFlushCompletionCallback, oru::abi_v2_allocator>;
    oru::objptr_t<Callback> callback;
    try {
        callback = oru::objptr_t<Callback>::Attach(Callback::New(nullptr));
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    oru::objptr_t<orv::IOrvStatistics> statistics;
    oru::ResultCode rc = oru::GetInterface(locator, 0, statistics);
    if (oru::Failed(rc))
        return rc;
    rc = statistics->FlushStatistics(&statistics_names, 1, 0, callback.get());
    if (oru::Failed(rc))
        return rc;
    return callback->done().wait_for(flush_wait_ms) ? oru::codes::no_error : oru::codes::operation_timeout;
}
