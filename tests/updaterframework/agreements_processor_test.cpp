// The agreements processor: one run of the agreements task per send, on Qt's global pool, through a
// real locator; the stand-in module's task, and test tasks that report late, never, or refuse.
#include "agreements_processor.h"
#include "stand_in_modules.h"
#include "stop_notification.h"

#include "app_core/task.h"
#include "duplicateregistrationexception.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace bridge_test {
namespace {

using app_core::task_manager::task::ITask;
using app_core::task_manager::task::ITaskStopEvents;
using app_core::task_manager::task::TaskStopRecord;

// An agreements task of the test: it refuses to start, never reports, or reports `result` from a
// thread of its own after `delay_ms`.
class TestTask : public ITask {
public:
    using interfaces = oru::interface_list<ITask>;
    enum class Mode { refuse, never_report, report };

    TestTask(Mode mode, oru::ResultCode result = 0, int delay_ms = 0)
        : m_mode(mode)
        , m_result(result)
        , m_delay_ms(delay_ms) {}

    // Returns before any result is known: in report mode the answer comes later through the sink,
    // from another thread, so the caller has to wait for it.
    oru::ResultCode Start(std::uint32_t value, ITaskStopEvents* sink) override {
        // Counted before the mode is looked at, so a refused start counts too; the failure test
        // expects 1 after a refusal.
        starts.fetch_add(1);
        last_value = value;
        if (m_mode == Mode::refuse)
            return oru::codes::access_denied;
        // Keeps the sink usable after Start returns: the reporting thread captures this pointer by
        // value, and never_report stores it in m_sinks.
        oru::objptr_t<ITaskStopEvents> held(sink);
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_mode == Mode::never_report)
            m_sinks.push_back(held);
        else
            m_threads.emplace_back([this, held] {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_delay_ms));
                const TaskStopRecord record{m_result, oru::wstring_t(u"reported")};
                held->OnStop(&record);
            });
        return oru::codes::no_error;
    }
    oru::ResultCode Stop() override { return oru::codes::no_error; }

    // Atomic because Start runs on a pool thread while the test reads them. last_value begins at
    // 0xffffffff, so reading 0 later proves that Start was given 0.
    std::atomic<int> starts{0};
    std::atomic<std::uint32_t> last_value{0xffffffff};

protected:
    // The threads read m_delay_ms and m_result through this, so they must end before the members
    // go; destroying a std::thread that is still joinable would also terminate the program.
    ~TestTask() {
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    Mode m_mode;
    oru::ResultCode m_result;
    int m_delay_ms;
    std::mutex m_lock;
    std::vector<oru::objptr_t<ITaskStopEvents>> m_sinks; // held, never called
    std::vector<std::thread> m_threads;
};

class AgreementsProcessorTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        StartLocator();
    }
    void ReleaseHeld() override { task.reset(); }

    // Makes the task the locator's agreements task and keeps a reference in the fixture, so that a
    // test can read starts and last_value after the run. Attach takes over the reference that New
    // hands out.
    void RegisterTestTask(TestTask::Mode mode, oru::ResultCode result = 0, int delay_ms = 0) {
        task = oru::objptr_t<oru::Object<TestTask>>::Attach(
            oru::Object<TestTask>::New(nullptr, mode, result, delay_ms));
        ASSERT_EQ(oru_helpers::AddServices(Locator(), licensing::agreements::agreements_task_key,
                                           Ids({ITask::IID}), task.get()),
                  0);
    }

    // Sends once and waits for the run to end; the signals it emitted.
    int SendAndWait() {
        // The spy is connected before the send so that no signal is missed. It records directly in
        // the emitting pool thread, so the count is complete once waitForDone returns, without an
        // event loop.
        QSignalSpy sent(&processor, &licensing_init::IAgreementsProcessor::AgreementInfoWasSent);
        processor.SendAgreementInfo(Locator());
        QThreadPool::globalInstance()->waitForDone();
        return sent.count();
    }

    std::vector<std::string> StopLines() { return locator->LinesWith("Task stopped with result code "); }

    licensing_init::AgreementsProcessor processor;
    oru::objptr_t<oru::Object<TestTask>> task;
};

TEST_F(AgreementsProcessorTest, TheModulesTaskReportsZeroAndTheRunIsRecorded) {
    RegisterAgreementsModule(Locator());
    EXPECT_EQ(SendAndWait(), 1);
    EXPECT_EQ(StopLines(), std::vector<std::string>{"Task stopped with result code 0x00000000"});

    // A second send through the same processor starts the module's task again: the recorded number
    // of runs goes from 1 to 2.
    EXPECT_EQ(SendAndWait(), 1);
    const auto node = Node(OpenFile(DataFolder() + "/agreements.xml"), {"task"});
    EXPECT_EQ(TextValue(node, "runs"), "2");
    EXPECT_EQ(TextValue(node, "lastValue"), "0");
}

TEST_F(AgreementsProcessorTest, TheReportedResultIsTracedAsEightLowerCaseDigits) {
    // The code has its top bit set and letters in it, so it shows that the trace prints the bits
    // unsigned and in lower case. The delay of 50 ms makes the report arrive after Start has
    // returned, so the run must really wait for it.
    RegisterTestTask(TestTask::Mode::report, static_cast<oru::ResultCode>(0x8000ABCDu), 50);
    EXPECT_EQ(SendAndWait(), 1);
    EXPECT_EQ(task->starts.load(), 1);
    EXPECT_EQ(task->last_value.load(), 0u);
    EXPECT_EQ(StopLines(), std::vector<std::string>{"Task stopped with result code 0x8000abcd"});
}

TEST_F(AgreementsProcessorTest, ATaskThatNeverReportsIsWaitedForTenSecondsAndTracesTheTimeoutCode) {
    RegisterTestTask(TestTask::Mode::never_report);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(SendAndWait(), 1);
    // Just a lower bound: the wait must last its full time, but a busy machine may take longer.
    EXPECT_GE(elapsed.elapsed(), static_cast<qint64>(licensing_init::agreements_task_wait_ms));
    EXPECT_EQ(StopLines(), std::vector<std::string>{"Task stopped with result code 0x80000221"});
}

// StopWaiting ends the wait of a run under way as a time-out would (the run traces and emits), and later
// runs do not wait at all.
TEST_F(AgreementsProcessorTest, StopWaitingEndsTheWaitsOfRunsUnderWayAndLater) {
    RegisterTestTask(TestTask::Mode::never_report);
    QSignalSpy sent(&processor, &licensing_init::IAgreementsProcessor::AgreementInfoWasSent);
    QElapsedTimer elapsed;
    elapsed.start();
    processor.SendAgreementInfo(Locator());
    // Waits until the first run has called Start, so that StopWaiting meets a run under way.
    // Called earlier, it would turn the first run into a second example of a later run.
    while (task->starts.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    processor.StopWaiting();
    QThreadPool::globalInstance()->waitForDone();
    processor.SendAgreementInfo(Locator());
    QThreadPool::globalInstance()->waitForDone();
    // Both runs together took less than one full wait, so neither of them sat out the time-out.
    // The later run still starts the task, emits and traces, as the counts of 2 below show.
    EXPECT_LT(elapsed.elapsed(), static_cast<qint64>(licensing_init::agreements_task_wait_ms));
    EXPECT_EQ(task->starts.load(), 2);
    EXPECT_EQ(sent.count(), 2);
    EXPECT_EQ(StopLines(), std::vector<std::string>(2, "Task stopped with result code 0x80000221"));
}

// The signal and the stop line both depend on a task that was started; the refused start is
// counted by the task but reported to nobody.
TEST_F(AgreementsProcessorTest, AFailedRunEmitsNothingAndTracesNoStopLine) {
    // No agreements task at all, then one that refuses to start.
    EXPECT_EQ(SendAndWait(), 0);
    RegisterTestTask(TestTask::Mode::refuse);
    EXPECT_EQ(SendAndWait(), 0);
    EXPECT_EQ(task->starts.load(), 1);
    EXPECT_TRUE(StopLines().empty());
}

TEST_F(AgreementsProcessorTest, EachSendIsARunOfItsOwn) {
    // With 200 ms before the report, the second send comes while the first run is normally still
    // waiting, so a processor that merged sends would show fewer than 2 starts.
    RegisterTestTask(TestTask::Mode::report, 0, 200);
    // The two runs emit from two pool threads at about the same time, which a QSignalSpy (a plain list)
    // does not survive: count with an atomic instead.
    std::atomic<int> sent{0};
    // The direct connection runs the lambda in the emitting pool thread. A queued call would need
    // the event loop of the test's thread, which waitForDone does not run, and the count would
    // stay 0.
    QObject::connect(
        &processor, &licensing_init::IAgreementsProcessor::AgreementInfoWasSent, &processor,
        [&sent] { ++sent; }, Qt::DirectConnection);
    processor.SendAgreementInfo(Locator());
    processor.SendAgreementInfo(Locator());
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(task->starts.load(), 2);
    EXPECT_EQ(sent.load(), 2);
}

TEST(StopNotificationTest, AnswersItsInterfaceAndKeepsTheReportedResult) {
    using Notification = oru::Object<licensing_init::StopNotification>;
    const auto sink = oru::objptr_t<Notification>::Attach(Notification::New(nullptr));
    // A new sink already holds the time-out code, so a run whose wait ends without a report can
    // trace Result() as it stands; this is the 0x80000221 of the tests above.
    EXPECT_EQ(sink->Result(), oru::codes::operation_timeout);
    EXPECT_FALSE(sink->WaitFor(0));

    void* out = nullptr;
    EXPECT_EQ(sink->QueryInterface(0x12345678, &out), oru::codes::interface_not_supported);
    EXPECT_EQ(out, nullptr);
    // Interface id 0 is answered as well as the sink's own. A successful query hands out a
    // reference, which Release gives back.
    for (const oru::iid_t iid : {oru::iid_t(0), ITaskStopEvents::IID}) {
        ASSERT_EQ(sink->QueryInterface(iid, &out), 0);
        static_cast<oru::IObject*>(out)->Release();
    }

    // A report without a record is refused and must not end the wait, or the run would take the
    // initial time-out code for a reported one.
    EXPECT_EQ(sink->OnStop(nullptr), oru::codes::invalid_argument);
    EXPECT_FALSE(sink->WaitFor(0));
    const TaskStopRecord record{42, oru::wstring_t(u"done")};
    EXPECT_EQ(sink->OnStop(&record), 0);
    EXPECT_TRUE(sink->WaitFor(0));
    EXPECT_EQ(sink->Result(), 42);
}

TEST(AgreementsProcessorRegistrationTest, TheContainerResolvesTheOneRegisteredProcessor) {
    QPlimbContainer container;
    licensing_init::RegisterAgreementsProcessor(container);
    {
        // The inner scope drops the resolved pointer before the second registration, which has to
        // fail because of the first registration alone.
        QPlimbPointer<licensing_init::IAgreementsProcessor> resolved(&container, "*");
        ASSERT_NE(resolved.data(), nullptr);
        EXPECT_NE(qobject_cast<licensing_init::AgreementsProcessor*>(resolved.data()), nullptr);
        EXPECT_TRUE(container.owns(resolved.data()));
    }
    EXPECT_THROW(licensing_init::RegisterAgreementsProcessor(container), DuplicateRegistrationException);
}

} // namespace
} // namespace bridge_test
