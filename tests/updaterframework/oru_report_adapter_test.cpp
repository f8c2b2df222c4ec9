// The report adapter: engine events as report lines and as the processor's values and calls, the
// report's frame, the run's result, the progress percent (with the 64-bit mend) and the thread rules:
// values written on an engine thread reach the processor's thread through queued calls, in order.
#include "bridge_fixture.h"
#include "fakereportsmanager.h"
#include "fakeupdateprocessor.h"
#include "oru_report_adapter.h"

#include "app_core/task.h"
#include "app_core/task_statistics.h"
#include "qplimbcontainer.h"
#include "reports/ireportsmanager.h"
#include "updater/journal_event_sink.h"
#include "updater/report_formatter.h"
#include "updater/result_event_sink.h"

#include <QDateTime>
#include <QLocale>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using namespace bridge_test;
using app_core::task_manager::task::ITask;
using app_core::task_manager::task::ITaskStatistics;
using app_core::task_manager::task::ProgressInfo;

// The tests register their task with the locator under this key, and the adapter looks the task up
// there for its progress. While nothing is registered under it, an event ends in
// interface_not_supported.
constexpr std::uint32_t update_task_key = 0xb69c1344;

// Keeps the report lines it is given, from any thread.
class RecordingReportsManager : public StubReportsManager {
public:
    void appendReportFile(QString line) override {
        // Lines are appended on whichever thread sent the event, also a test's engine thread, so
        // the writer and the reader share the lock. Lines() hands out a copy, so a test can keep
        // it while more lines arrive.
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.append(line);
    }

    QStringList Lines() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }

private:
    mutable std::mutex m_lock;
    QStringList m_lines;
};

// Records every notification of its four values and its end signal, with the thread it came on.
class RecordingProcessor : public StubUpdateProcessor {
public:
    RecordingProcessor() {
        // The connections name no receiver, so each lambda runs directly on the thread that
        // changes the value. A value written on the wrong thread therefore reaches Record() on
        // that thread and is noticed there; a connection with a context object would hide it.
        QObject::connect(&percent, qOverload<int>(&BindableInteger::valueChanged),
                         [this](int v) { Record("percent", QString::number(v)); });
        QObject::connect(&event, qOverload<int>(&BindableInteger::valueChanged),
                         [this](int v) { Record("event", QString::number(v)); });
        QObject::connect(&speed, qOverload<int>(&BindableInteger::valueChanged),
                         [this](int v) { Record("speed", QString::number(v)); });
        QObject::connect(&fileName, qOverload<QString>(&BindableString::valueChanged),
                         [this](QString v) { Record("file", v); });
    }
    void setNewFormatDetectionWarning() override { newFormat = true; }
    void emitUpdateFinished(int result) override { emit updateFinished(result); }

    // The log has no lock: it relies on the notifications coming on the processor's own thread.
    // The comparison with thread(), the thread the processor was created on, sets offThread when
    // one does not, and nothing clears that flag again.
    void Record(const char* what, const QString& value) {
        log.append(QString::fromLatin1(what) + QLatin1Char('=') + value);
        if (QThread::currentThread() != thread())
            offThread = true;
    }

    QStringList log;
    bool offThread = false;
    std::atomic<bool> newFormat{false};
};

// The update task as the adapter sees it: the task with its statistics facet.
class FakeTask : public ITask, public ITaskStatistics {
public:
    using interfaces = oru::interface_list<ITask, ITaskStatistics>;

    oru::ResultCode Start(std::uint32_t, app_core::task_manager::task::ITaskStopEvents*) override {
        return 0;
    }
    oru::ResultCode Stop() override { return 0; }
    oru::ResultCode GetProgressInfo(ProgressInfo* info) override {
        // Set() and this method take the same lock, so an event sees the stage, progress and speed
        // of one Set() call and never a mix of two.
        std::lock_guard<std::mutex> lock(m_lock);
        if (oru::Failed(failure))
            return failure;
        info->percent = m_progress;
        info->stage = m_stage;
        info->speed = m_speed;
        return 0;
    }
    void Set(std::uint32_t stage, std::uint32_t progress, std::uint32_t speed = 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stage = stage;
        m_progress = progress;
        m_speed = speed;
    }

    // A failing code put here is returned before the output is touched. Tests set it without the
    // lock, from the thread that then sends the event.
    oru::ResultCode failure = 0;

protected:
    // The destructor is protected, so the lifetime runs through the reference count: whoever calls
    // New() owes a Release().
    ~FakeTask() = default;

private:
    std::mutex m_lock;
    std::uint32_t m_stage = 0;
    std::uint32_t m_progress = 0;
    std::uint32_t m_speed = 0;
};

// A task object without the statistics facet.
class FacetlessTask : public ITask {
public:
    using interfaces = oru::interface_list<ITask>;
    oru::ResultCode Start(std::uint32_t, app_core::task_manager::task::ITaskStopEvents*) override {
        return 0;
    }
    oru::ResultCode Stop() override { return 0; }

protected:
    ~FacetlessTask() = default;
};

// The record type stays at its default, which the adapter handles. The tests of other types
// overwrite it afterwards.
updater::JournalEvent Event(std::uint32_t code, const char16_t* message, const char16_t* parameter = u"",
                            std::uint32_t value = 0) {
    updater::JournalEvent event;
    event.code = code;
    event.message = oru::wstring_t(message);
    event.parameter = oru::wstring_t(parameter);
    event.value = value;
    return event;
}

// One weight per stage: the position in the list is the stage number that the task reports.
oru::types::vector_t<std::uint32_t> Weights(std::initializer_list<std::uint32_t> weights) {
    return Ids(weights);
}

// Each test runs one adapter between a recording reports manager and a recording processor, both
// found through the container, and a fake task found through the locator. Tests set weights and
// task progress, send events through the sink and then look at the lines and the log. Values reach
// the log only once Deliver() has run the queued calls.
class ReportAdapterTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        reports = new RecordingReportsManager;
        processor = new RecordingProcessor;
        // Both objects must be in the container before the adapter is created, because the adapter
        // resolves the reports manager in its construction.
        container.registerInstance<IReportsManager, RecordingReportsManager>(reports, QString());
        container.registerInstance<IUpdateProcessor, RecordingProcessor>(processor, QString());
        StartWithAdapter();
        task = oru::Object<FakeTask>::New(nullptr);
        // The task is registered after StartWithAdapter(), since that call brings a new locator.
        // FakeTask has two interface bases, so the cast chooses the one to hand over.
        ASSERT_EQ(oru_helpers::AddServices(Locator(), update_task_key, Ids({ITask::IID}),
                                           static_cast<ITask*>(task)),
                  0);
        ASSERT_TRUE(sink);
    }
    // A new locator with a new adapter registered as the update processor registers it (no task).
    void StartWithAdapter() {
        StartLocator();
        adapter = bridge::NewOruReportAdapter(Locator(), &container);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), bridge::clsids::report_adapter,
                                           Ids(bridge::service_iids::report_adapter), adapter.get()),
                  0);
        // The sink comes from the locator and not from the adapter pointer, so the tests also
        // depend on the registration just made.
        sink = Get<updater::ILegacyJournalEventSink>();
    }
    void ReleaseHeld() override {
        sink.reset();
        adapter.reset();
        // The task is a raw pointer that holds the reference from New(). It may still be null
        // here, and it is cleared after the release so that a second call does not release it
        // twice.
        if (task) {
            static_cast<ITask*>(task)->Release();
            task = nullptr;
        }
    }

    oru::ResultCode SetWeights(std::initializer_list<std::uint32_t> weights) {
        // The list lives only until this helper returns, while later events still use the weights,
        // so the adapter has to keep a copy of its own.
        const auto list = Weights(weights);
        return Get<IProgressSmoother>()->SetTasksWeights(&list);
    }
    oru::ResultCode Send(const updater::JournalEvent& event) { return sink->OnJournalEvent(&event); }
    // Delivers the queued calls to the processor's thread (this one).
    static void Deliver() { QCoreApplication::processEvents(); }

    // The report line of `text` at one of the two moments around the call.
    static bool IsReportLine(const QString& line, const QString& text, const QDateTime& before,
                             QLocale locale) {
        // The short format shows no seconds, but the minute can turn during the call: with 10:59
        // noted before and 11:00 read now, the line may carry either. Comparing with one moment
        // alone would fail now and then.
        for (const QDateTime& at : {before, QDateTime::currentDateTime()})
            if (line ==
                QLatin1Char('[') + locale.toString(at, QLocale::ShortFormat) + QStringLiteral("] ") + text)
                return true;
        return false;
    }

    QPlimbContainer container;
    RecordingReportsManager* reports = nullptr;
    RecordingProcessor* processor = nullptr;
    oru::objptr_t<oru::IObject> adapter;
    FakeTask* task = nullptr;
    oru::objptr_t<updater::ILegacyJournalEventSink> sink;
};

TEST_F(ReportAdapterTest, EveryHandledEventBecomesAReportLine) {
    // Without weights every event would return an error after its report line, and the checks for
    // 0 below would fail.
    ASSERT_EQ(SetWeights({1}), 0);
    const struct {
        const char16_t* message;
        const char16_t* parameter;
        const char* line;
    } cases[] = {
        {u"Update started", u"", "Update started"},
        {u"File downloaded", u"D:\\upd\\base.avc", "File downloaded 'D:\\upd\\base.avc'"},
        {u"", u"only parameter", " 'only parameter'"},
    };
    for (const auto& c : cases) {
        // The moment is taken before the event is sent, so it is a lower bound for the time in the
        // line. The parameter is added as a space and the quoted text, and nothing is added when
        // it is empty. With an empty message the space remains, which gives two spaces after the
        // bracket.
        const QDateTime before = QDateTime::currentDateTime();
        ASSERT_EQ(Send(Event(1, c.message, c.parameter)), 0);
        ASSERT_FALSE(reports->Lines().isEmpty());
        EXPECT_TRUE(
            IsReportLine(reports->Lines().last(), QString::fromUtf8(c.line), before, QLocale::system()))
            << reports->Lines().last().toStdString();
    }
    // The second record type is handled alike; others change nothing.
    updater::JournalEvent alternative = Event(1, u"alternative");
    alternative.type = updater::journal_event_type_alt;
    EXPECT_EQ(Send(alternative), 0);
    EXPECT_TRUE(reports->Lines().last().endsWith(QStringLiteral("] alternative")));
    // Code 104 with value 9 would log "event=9" if the type were ignored. The queued calls are
    // delivered before the check, as otherwise such an entry could still be waiting. A foreign
    // type is no error: the answer is 0.
    updater::JournalEvent foreign = Event(104, u"foreign", u"x", 9);
    foreign.type = 0x12345678;
    const int lines = reports->Lines().size();
    EXPECT_EQ(Send(foreign), 0);
    Deliver();
    EXPECT_EQ(reports->Lines().size(), lines);
    EXPECT_FALSE(processor->log.contains(QStringLiteral("event=9")));
    EXPECT_EQ(sink->OnJournalEvent(nullptr), oru::codes::invalid_argument);
}

TEST_F(ReportAdapterTest, TheCodesDriveTheProcessor) {
    ASSERT_EQ(SetWeights({1}), 0);
    // With a single weight the percent equals the task's progress, here 30. The speed of 512 must
    // show up only for code 104.
    task->Set(0, 30, 512);
    ASSERT_EQ(Send(Event(22, u"Newer format")), 0);
    // The warning is checked without Deliver(), so the call has to reach the processor before
    // Send() returns when both are on this thread.
    EXPECT_TRUE(processor->newFormat);

    // The name starts after the last slash or backslash, whichever comes later: "mixed/a\b.dat"
    // gives "b.dat". A leading drive letter with its colon is dropped too, but "1:x" stays whole
    // because a digit is no drive letter.
    const std::pair<const char16_t*, const char*> files[] = {
        {u"D:\\upd\\base.avc", "base.avc"}, {u"bases/sub/file.kdc", "file.kdc"},
        {u"C:drive.bin", "drive.bin"},      {u"plain.txt", "plain.txt"},
        {u"mixed/a\\b.dat", "b.dat"},       {u"1:x", "1:x"},
    };
    for (const auto& [path, name] : files) {
        ASSERT_EQ(Send(Event(103, u"Downloading", path)), 0);
        Deliver();
        EXPECT_EQ(processor->fileName.value().toStdString(), name);
    }
    // The events above have left file and percent entries, and the next check compares the whole
    // log.
    processor->log.clear();
    ASSERT_EQ(Send(Event(104, u"Done", u"x", 77)), 0);
    Deliver();
    // The order is part of the check: the event's value first, then the percent, then the speed.
    EXPECT_EQ(processor->log, (QStringList{"event=77", "percent=30", "speed=512"}));
    // Another code only moves the percent, and notifies also when it is unchanged.
    processor->log.clear();
    ASSERT_EQ(Send(Event(5, u"Other")), 0);
    Deliver();
    EXPECT_EQ(processor->log, QStringList{"percent=30"});
    EXPECT_FALSE(processor->offThread);
}

TEST(OruReportAdapterPercent, FollowsTheStagesIn64Bits) {
    // The expected numbers follow from equal shares of progress per stage and weighted shares of
    // percent. For weights 2, 3, 5 and stage 2 at 100, the earlier weights give 50, the stage's
    // progress starts at 200 / 3 = 66, and the remaining 34 times 5 / 10 adds 17, so 67. For 1, 1
    // and stage 1 at 75 it is 50 + 25 / 2, cut to 62.
    const struct {
        const char* name;
        std::initializer_list<std::uint32_t> weights;
        std::uint32_t stage;
        std::uint32_t progress;
        std::optional<int> percent;
    } cases[] = {
        {"second of two stages", {1, 1}, 1, 75, 62},
        {"one stage", {3}, 0, 40, 40},
        {"first stage", {2, 3, 5}, 0, 10, 2},
        {"last stage at 100", {2, 3, 5}, 2, 100, 67},
        {"progress behind the stage's start", {1, 1}, 1, 10, 50},
        {"weights whose products wrap in 32 bits", {0x40000000, 0x40000000}, 1, 75, 62},
        {"a sum that wraps in 32 bits", {0xFFFFFFFF, 1}, 0, 50, 49},
        {"progress beyond the end", {1, 1}, 1, 400, 100},
        {"weights that sum to 0", {0, 0}, 1, 75, std::nullopt},
    };
    // Progress below the stage's start counts as 0, so stage 1 of two at 10 gives 50, and results
    // are capped at 100. The weights 0xFFFFFFFF and 1 sum to 0 in 32 bits, which would look like
    // the case without a percent; in 64 bits they give 49.
    for (const auto& c : cases)
        EXPECT_EQ(OruReportAdapter::Percent(Weights(c.weights), c.stage, c.progress), c.percent) << c.name;
    // The stage must be below the number of weights. An empty list also sums to 0, yet it throws
    // instead of giving an empty result, unlike the list 0, 0.
    EXPECT_THROW(OruReportAdapter::Percent(Weights({1}), 1, 0), std::out_of_range);
    EXPECT_THROW(OruReportAdapter::Percent(Weights({}), 0, 0), std::out_of_range);
}

TEST_F(ReportAdapterTest, AZeroSumLeavesThePercentAsItWas) {
    ASSERT_EQ(SetWeights({1, 1}), 0);
    task->Set(1, 75);
    ASSERT_EQ(Send(Event(1, u"a")), 0);
    // The second event still succeeds but sends no percent at all. A repeated 62 would add a
    // second log entry, since unchanged values are notified too.
    ASSERT_EQ(SetWeights({0, 0}), 0);
    ASSERT_EQ(Send(Event(1, u"b")), 0);
    Deliver();
    EXPECT_EQ(processor->log, QStringList{"percent=62"});
    EXPECT_EQ(processor->percent.value(), 62);
}

TEST_F(ReportAdapterTest, AnEventBeforeTheWeightsFailsAfterItsReportLine) {
    // The new adapter has an empty weight list, so looking up stage 0 throws inside the call. The
    // exception must not leave the interface: it becomes unspecified_error and one trace line, and
    // the report line is already written by then.
    EXPECT_EQ(Send(Event(1, u"Too early")), oru::codes::unspecified_error);
    EXPECT_TRUE(reports->Lines().last().endsWith(QStringLiteral("] Too early")));
    const auto traced = locator->LinesWith("Rpvo\tOruReportAdapter::OnJournalEvent() ");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], "Rpvo\tOruReportAdapter::OnJournalEvent() std::exception oru::vector_t::at()");
}

TEST_F(ReportAdapterTest, ProgressNeedsTheTaskAndItsStatistics) {
    ASSERT_EQ(SetWeights({1}), 0);
    task->failure = oru::codes::not_ready;
    // The statistics facet's own code comes back unchanged, with one trace line.
    EXPECT_EQ(Send(Event(1, u"x")), oru::codes::not_ready);
    EXPECT_EQ(locator->LinesWith("Can't get progress info").size(), 1u);

    StartWithAdapter();
    // The new adapter knows no weights. Without this call the event would end in unspecified_error
    // before the missing task mattered.
    ASSERT_EQ(SetWeights({1}), 0);
    EXPECT_EQ(Send(Event(1, u"x")), oru::codes::interface_not_supported);
    EXPECT_EQ(locator->LinesWith("Task getting failed").size(), 1u);

    auto* facetless = oru::Object<FacetlessTask>::New(nullptr);
    ASSERT_EQ(oru_helpers::AddServices(Locator(), update_task_key, Ids({ITask::IID}), facetless), 0);
    // The locator's registration keeps the object alive, so the reference from New() can go at
    // once; the next event still finds the task.
    facetless->Release();
    EXPECT_EQ(Send(Event(1, u"x")), oru::codes::interface_not_supported);
    // A missing task and a missing facet return the same code, and only the trace text tells them
    // apart.
    EXPECT_EQ(locator->LinesWith("Can't get statistics facet").size(), 1u);
}

TEST_F(ReportAdapterTest, TheFrameAndTheResult) {
    QDateTime before = QDateTime::currentDateTime();
    oru::objptr_t<IReportFormatter> formatter = Get<IReportFormatter>();
    ASSERT_EQ(formatter->PlaceHeader(), 0);
    ASSERT_EQ(formatter->PlaceFooter(), 0);
    const QStringList lines = reports->Lines();
    ASSERT_EQ(lines.size(), 2);
    // The frame's time uses the default locale, QLocale(), while the event lines use
    // QLocale::system(). The two can differ, so the helpers are not interchangeable.
    const auto frame = [&](const char* what, const QString& line) {
        for (const QDateTime& at : {before, QDateTime::currentDateTime()})
            if (line == QStringLiteral("======== Report ") + QLatin1String(what) + QStringLiteral(" at ") +
                            QLocale().toString(at, QLocale::ShortFormat) + QStringLiteral(" ========"))
                return true;
        return false;
    };
    EXPECT_TRUE(frame("started", lines[0])) << lines[0].toStdString();
    EXPECT_TRUE(frame("finished", lines[1])) << lines[1].toStdString();

    ASSERT_EQ(SetWeights({1}), 0);
    QSignalSpy finished(processor, qOverload<int>(&IUpdateProcessor::updateFinished));
    oru::objptr_t<updater::ITlshellResultEventSink> result = Get<updater::ITlshellResultEventSink>();
    // A negative, a zero and a positive result all pass through unchanged. The signal must come
    // within Publish(), as nothing is delivered in between, and takeFirst() empties the spy for
    // the next value.
    for (std::int32_t value : {-5, 0, 1}) {
        ASSERT_EQ(result->Publish(&value), 0);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.takeFirst().at(0).toInt(), value);
    }
    EXPECT_EQ(result->Publish(nullptr), oru::codes::invalid_argument);
}

TEST_F(ReportAdapterTest, ValuesFromAnEngineThreadArriveOnTheProcessorsThreadInOrder) {
    ASSERT_EQ(SetWeights({1, 1}), 0);
    // The receiver lives on this thread, so a signal emitted on the engine's thread is queued for
    // it, behind the value calls posted earlier to the same thread. Without a receiver the lambda
    // would run on the engine's thread at once.
    QObject receiver;
    QObject::connect(processor, qOverload<>(&IUpdateProcessor::updateFinished), &receiver,
                     [this] { processor->Record("finished", QString()); });
    std::thread engine([this] {
        for (int i = 1; i <= 20; ++i) {
            // Stage 0 covers i from 1 to 10 and stage 1 the rest, while progress climbs from 5 to
            // 100. At i = 10 the percent is 50 / 2 = 25, at i = 11 it is 50 + 5 / 2, cut to 52,
            // and at i = 20 it is 75.
            task->Set(static_cast<std::uint32_t>(i / 11), static_cast<std::uint32_t>(i * 5), 10 * i);
            // The event is built from a pointer into this string, so it needs a name that lives
            // until Send() returns.
            const QString path = QStringLiteral("dir/f") + QString::number(i);
            EXPECT_EQ(Send(Event(103, u"Downloading", reinterpret_cast<const char16_t*>(path.utf16()))), 0);
            EXPECT_EQ(Send(Event(104, u"Done", u"", i)), 0);
        }
        // The end of the run, as the processor signals it from the engine's thread.
        emit processor->updateFinished();
    });
    // Joining first leaves all calls waiting in the queue, and it lets this thread read the
    // unlocked log.
    engine.join();
    EXPECT_TRUE(processor->log.isEmpty()); // nothing ran on the engine's thread
    Deliver();
    QStringList expected;
    for (int i = 1; i <= 20; ++i) {
        // Each round logs five entries: file and percent for code 103, then event, percent and
        // speed for code 104. The weights sum to 2, so the optional holds a value and may be
        // dereferenced.
        const int percent = *OruReportAdapter::Percent(Weights({1, 1}), i / 11, i * 5);
        expected << QStringLiteral("file=f%1").arg(i) << QStringLiteral("percent=%1").arg(percent)
                 << QStringLiteral("event=%1").arg(i) << QStringLiteral("percent=%1").arg(percent)
                 << QStringLiteral("speed=%1").arg(10 * i);
    }
    expected << QStringLiteral("finished=");
    EXPECT_EQ(processor->log, expected);
    EXPECT_FALSE(processor->offThread);
}

TEST_F(ReportAdapterTest, TheProcessorIsResolvedOnTheApplicationThreadOnly) {
    // A new adapter whose weights come from an engine thread: it cannot resolve the processor there.
    StartWithAdapter();
    // The new locator has no task, so one is registered again; otherwise the last event below
    // could not succeed.
    task = oru::Object<FakeTask>::New(nullptr);
    ASSERT_EQ(
        oru_helpers::AddServices(Locator(), update_task_key, Ids({ITask::IID}), static_cast<ITask*>(task)),
        0);
    std::thread engine([this] {
        // Setting the weights succeeds although the processor cannot be resolved on this thread.
        // The failure shows only in the next event, as invalid_state.
        EXPECT_EQ(SetWeights({1}), 0);
        EXPECT_EQ(Send(Event(103, u"Downloading", u"f")), oru::codes::invalid_state);
    });
    engine.join();
    EXPECT_EQ(locator->LinesWith("Update processor is not available").size(), 1u);
    // The reports manager was resolved at construction: the line was written.
    EXPECT_TRUE(reports->Lines().last().endsWith(QStringLiteral("] Downloading 'f'")));
    // On the application thread the weights resolve it.
    ASSERT_EQ(SetWeights({1}), 0);
    EXPECT_EQ(Send(Event(103, u"Downloading", u"f")), 0);
}

TEST_F(ReportAdapterTest, AnswersItsFourInterfacesAndStartsWithNoReference) {
    // Only differences from this count are compared, because the fixture's own objects are alive
    // as well.
    const std::int32_t live = oru::ObjectModuleAutoLock::Count();
    oru::objptr_t<oru::IObject> object = bridge::NewOruReportAdapter(Locator(), &container);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live + 1);
    // The answer 2 shows that the pointer returned by the factory function holds the only
    // reference.
    EXPECT_EQ(object->AddRef(), 2);
    object->Release();
    void* first = nullptr;
    ASSERT_EQ(object->QueryInterface(0, &first), 0);
    for (oru::iid_t iid : {updater::ILegacyJournalEventSink::IID, updater::ITlshellResultEventSink::IID,
                           IReportFormatter::IID, IProgressSmoother::IID}) {
        void* facet = nullptr;
        ASSERT_EQ(object->QueryInterface(iid, &facet), 0) << std::hex << iid;
        // Id 0 answers with the journal sink's pointer. The other three interfaces must give
        // different pointers, so a void pointer from one of them cannot be cast to another.
        EXPECT_EQ(facet == first, iid == updater::ILegacyJournalEventSink::IID);
        // The facets share one reference count, so the reference taken through any of them can be
        // given back through the first pointer. The release after the loop returns the one taken
        // for id 0.
        static_cast<updater::ILegacyJournalEventSink*>(first)->Release();
    }
    static_cast<updater::ILegacyJournalEventSink*>(first)->Release();
    void* other = nullptr;
    EXPECT_EQ(object->QueryInterface(ITask::IID, &other), oru::codes::interface_not_supported);
    object.reset();
    // The count falls back only if every reference taken above was returned.
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live);
    EXPECT_THROW(bridge::NewOruReportAdapter(nullptr, &container), oru::GetInterfaceException);
}

} // namespace
