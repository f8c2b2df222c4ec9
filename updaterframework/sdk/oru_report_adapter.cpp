/*
 * Turns the engine's callbacks into report lines and into value changes on the update processor. A
 * journal event first becomes a dated line, may then set the file name or the event value, and
 * last yields a percent from the stored weights and the task's statistics. The interface methods
 * catch what the helpers throw and return a traced code instead. Weights must be set before the
 * events they scale, because with an empty list Percent throws for every stage.
 */
#include "oru_report_adapter.h"

#include "anytag.h"
#include "bridge_services.h"
#include "trace_current_exception.h"

#include "app_core/task.h"
#include "app_core/task_statistics.h"
#include "qplimbcontainer.h"
#include "reports/ireportsmanager.h"
#include "rtl/exceptions.h"
#include "rtl/service_locator.h"
#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "updateprocessor/iupdateprocessor.h"
#include "util/qt_string.h"

#include <QDateTime>
#include <QLocale>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

constexpr const char* source_unit = "oru_report_adapter";
// The service key of the update task.
constexpr std::uint32_t update_task_key = 0xb69c1344;

// Runs `write` on the processor's thread, after every call posted before it.
template <class Write>
void postToProcessor(IUpdateProcessor* processor, Write write) {
    // The queued form waits for the event loop even when the caller is already on the processor's
    // thread, so the order of posting holds for all callers. The processor is also the context
    // object: if it is destroyed first, Qt drops the pending call and the captured pointer is not
    // used.
    QMetaObject::invokeMethod(processor, std::move(write), Qt::QueuedConnection);
}

} // namespace

OruReportAdapter::OruReportAdapter(oru::IServiceLocator* locator, QPlimbContainer* container)
    : CompositeServiceStrategyHelper(locator)
    , m_container(container) {
    // Only the reports manager here: the processor is being built when its adapter is made.
    try {
        // Off the container's thread, or with a null container, the pointer stays empty and
        // construction still succeeds.
        if (OnApplicationThread())
            m_reportsManager = m_container->resolve<IReportsManager>(anyTag());
    } catch (const std::exception&) {
        // Resolved again at SetTasksWeights.
    }
}

OruReportAdapter::~OruReportAdapter() = default;

bool OruReportAdapter::OnApplicationThread() const {
    return m_container && QThread::currentThread() == m_container->thread();
}

void OruReportAdapter::ResolveMissing() {
    if (!OnApplicationThread())
        return;
    // The mutex is not recursive and stays held during both resolve calls, so nothing they
    // construct may call back into ResolveMissing or Resolved.
    std::lock_guard<std::mutex> lock(m_lock);
    // A QPointer turns null when its object is destroyed, so this test also fetches a replacement
    // later, not just the first instance.
    if (!m_reportsManager)
        m_reportsManager = m_container->resolve<IReportsManager>(anyTag());
    if (!m_processor)
        m_processor = m_container->resolve<IUpdateProcessor>(anyTag());
}

template <class T>
T* OruReportAdapter::Resolved(QPointer<T>& pointer, const char16_t* missing) {
    // Has to run before the lock below is taken, since it takes the same mutex itself. On other
    // threads it does nothing, and only what was resolved earlier can be returned.
    ResolveMissing();
    std::lock_guard<std::mutex> lock(m_lock);
    if (!pointer)
        oru::ThrowSystemException(source_unit, __LINE__, oru::codes::invalid_state, missing);
    return pointer.data();
}

IReportsManager* OruReportAdapter::ReportsManager() {
    return Resolved(m_reportsManager, u"Reports manager is not available");
}

IUpdateProcessor* OruReportAdapter::Processor() {
    return Resolved(m_processor, u"Update processor is not available");
}

// Weighs the finished stages fully and the current one by its progress beyond the stage's start.
// With weights {1, 3}, stage 1 and progress 75: before is 1, total 4, stageStart 50 and inStage
// 25, so (100 + 75) / 4 gives 43. With progress 40 the difference is -10, which becomes 0, and the
// result is 25.
std::optional<int> OruReportAdapter::Percent(const oru::types::vector_t<std::uint32_t>& weights,
                                             std::uint32_t stage, std::uint32_t progress) {
    const std::uint32_t n = weights.size();
    if (stage >= n)
        throw std::out_of_range("oru::vector_t::at()");
    std::uint64_t before = 0;
    std::uint64_t total = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        total += weights[k];
        if (k < stage)
            before += weights[k];
    }
    // Leaves before the division by total below; the caller then posts no percent.
    if (total == 0)
        return std::nullopt;
    // Integer division rounds down: with three stages the starts are 0, 33 and 66. The signed type
    // lets the subtraction below go negative, so that it can be cut to 0 instead of wrapping.
    const std::int64_t stageStart = 100 * static_cast<std::int64_t>(stage) / n;
    const std::uint64_t inStage =
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, progress - stageStart));
    const std::uint64_t percent = (100 * before + weights[stage] * inStage) / total;
    return static_cast<int>(std::min<std::uint64_t>(percent, 100));
}

QString OruReportAdapter::FileNameOf(const QString& path) {
    // Without a separator both searches give -1, so mid(0) returns the whole text. "C:\dir\a.dat"
    // gives 6 and thus "a.dat"; a path that ends in a separator gives an empty name.
    int at = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // Reached only without a separator, as in "C:a.dat", which becomes "a.dat". The bound 0x80 is
    // needed because isLetter also accepts letters outside ASCII.
    if (at < 0 && path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].unicode() < 0x80 &&
        path[0].isLetter())
        at = 1;
    return path.mid(at + 1);
}

oru::ResultCode OruReportAdapter::OnJournalEvent(const updater::JournalEvent* event) {
    if (!event)
        return oru::codes::invalid_argument;
    // Other event types count as handled: they write no report line and move no progress value.
    if (event->type != updater::journal_event_type && event->type != updater::journal_event_type_alt)
        return oru::codes::no_error;
    try {
        HandleJournalEvent(*event);
        return oru::codes::no_error;
    } catch (...) {
        return traceCurrentException(Locator(), "OruReportAdapter::OnJournalEvent");
    }
}

void OruReportAdapter::HandleJournalEvent(const updater::JournalEvent& event) {
    QString text = ToQString(event.message);
    const QString parameter = ToQString(event.parameter);
    if (!parameter.isEmpty())
        text += QStringLiteral(" '") + parameter + QLatin1Char('\'');
    // The system locale's short date and time (what Qt::SystemLocaleShortDate gave).
    const QString now = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    // Written before anything that needs the processor or the task, so the line stays in the
    // report even when a later step throws.
    ReportsManager()->appendReportFile(QLatin1Char('[') + now + QStringLiteral("] ") + text);

    switch (event.code) {
    case updater::journal_event_newer_format:
        Processor()->setNewFormatDetectionWarning();
        break;
    case updater::journal_event_file_started: {
        IUpdateProcessor* processor = Processor();
        const QString name = FileNameOf(parameter);
        // The name is captured by value because the event may be gone by the time the queued call
        // runs.
        postToProcessor(processor, [processor, name] { processor->fileNameValue()->setValue(name); });
        break;
    }
    case updater::journal_event_file_done: {
        IUpdateProcessor* processor = Processor();
        const int value = static_cast<int>(event.value);
        postToProcessor(processor, [processor, value] { processor->eventValue()->setValue(value); });
        break;
    }
    default:
        break;
    }

    oru::objptr_t<app_core::task_manager::task::ITask> task;
    // Reached for every code that passed the type filter, including those the switch ignores. A
    // failure from here on is returned to the engine, but the report line and the values already
    // posted stay.
    oru::ResultCode rc = oru::GetInterface(Locator(), update_task_key, task);
    oru::CheckSystemResult(source_unit, __LINE__, rc, u"Task getting failed");
    oru::objptr_t<app_core::task_manager::task::ITaskStatistics> statistics;
    rc = oru::QueryInterface(task.get(), statistics);
    // A successful query that yields no pointer is treated as a failure too, with its own code,
    // because statistics is dereferenced next.
    if (oru::Failed(rc) || !statistics)
        oru::ThrowSystemException(source_unit, __LINE__,
                                  oru::Failed(rc) ? rc : oru::codes::interface_not_supported,
                                  u"Can't get statistics facet");
    app_core::task_manager::task::ProgressInfo info;
    rc = statistics->GetProgressInfo(&info);
    oru::CheckSystemResult(source_unit, __LINE__, rc, u"Can't get progress info");

    const std::optional<int> percent = Percent(m_weights, info.stage, info.percent);
    IUpdateProcessor* processor = Processor();
    if (percent)
        postToProcessor(processor,
                        [processor, value = *percent] { processor->percentValue()->setValue(value); });
    // Posted last, so a receiver sees the event value and any new percent of this file before its
    // speed.
    if (event.code == updater::journal_event_file_done) {
        const int speed = static_cast<int>(info.speed);
        postToProcessor(processor, [processor, speed] { processor->speedValue()->setValue(speed); });
    }
}

oru::ResultCode OruReportAdapter::Publish(const std::int32_t* result) {
    if (!result)
        return oru::codes::invalid_argument;
    try {
        // The number is passed on uninterpreted; the code returned here tells only whether the
        // handover worked, not how the run ended.
        Processor()->emitUpdateFinished(*result);
        return oru::codes::no_error;
    } catch (...) {
        return traceCurrentException(Locator(), "OruReportAdapter::Publish");
    }
}

// Gives "======== Report started at <time> ========" for "started". The time follows the
// application's default locale while journal lines follow the system's, so the two can look
// different within one report.
void OruReportAdapter::PlaceFrame(const char* what) {
    // The default locale's short date and time (what Qt::DefaultLocaleShortDate gave).
    const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    ReportsManager()->appendReportFile(QStringLiteral("======== Report ") + QLatin1String(what) +
                                       QStringLiteral(" at ") + now + QStringLiteral(" ========"));
}

oru::ResultCode OruReportAdapter::PlaceHeader() {
    try {
        PlaceFrame("started");
        return oru::codes::no_error;
    } catch (...) {
        return traceCurrentException(Locator(), "OruReportAdapter::PlaceHeader");
    }
}

oru::ResultCode OruReportAdapter::PlaceFooter() {
    try {
        PlaceFrame("finished");
        return oru::codes::no_error;
    } catch (...) {
        return traceCurrentException(Locator(), "OruReportAdapter::PlaceFooter");
    }
}

oru::ResultCode OruReportAdapter::SetTasksWeights(const oru::types::vector_t<std::uint32_t>* weights) {
    if (!weights)
        return oru::codes::invalid_argument;
    try {
        // Stored before the resolve, so the new weights apply even when resolving throws.
        m_weights = *weights;
        ResolveMissing();
        return oru::codes::no_error;
    } catch (...) {
        return traceCurrentException(Locator(), "OruReportAdapter::SetTasksWeights");
    }
}

namespace bridge {

// The locator is passed twice: first for creating the object, then as the constructor's own
// argument. The cast names the interface base through which the holder gets its IObject.
oru::objptr_t<oru::IObject> NewOruReportAdapter(oru::IServiceLocator* locator, QPlimbContainer* container) {
    auto* adapter = oru::Object<OruReportAdapter>::New(locator, locator, container);
    // The count starts at 0: this holder adds the first reference.
    return oru::objptr_t<oru::IObject>(static_cast<updater::ILegacyJournalEventSink*>(adapter));
}

} // namespace bridge
