// The stand-in agreements module through a real locator: the manager keeps facts by name and across
// runs in its record file, the task reports {0, ""} from its own thread and counts its runs.
#include "stand_in_modules.h"

#include "app_core/task.h"
#include "util/constructor_caller.h"

#include <QDir>
#include <QFile>

#include <thread>

namespace bridge_test {
namespace {

using app_core::task_manager::task::ITask;
using app_core::task_manager::task::ITaskStopEvents;
using app_core::task_manager::task::TaskStopRecord;
using licensing::agreements::AcceptanceFact;
using licensing::agreements::AgreementsManagerSettings;
using licensing::agreements::IAgreementsManager;
using licensing::agreements::IAgreementsManagerConstruct;

AcceptanceFact Fact(const char* name, std::uint64_t time, bool accepted) {
    AcceptanceFact fact;
    fact.name = oru::string_t(name);
    fact.time = time;
    fact.accepted = accepted;
    return fact;
}

// A stop sink that keeps the report and the reporting thread.
class TestSink : public ITaskStopEvents {
public:
    using interfaces = oru::interface_list<ITaskStopEvents>;

    // Called on the task's thread. Each field is written under m_lock before the notify, so a test
    // thread that WaitForReports has let through sees a whole report. Only the size of the text is
    // kept.
    oru::ResultCode OnStop(const TaskStopRecord* record) override {
        std::lock_guard<std::mutex> lock(m_lock);
        result = record->result;
        text = record->text.size();
        thread = std::this_thread::get_id();
        ++reports;
        m_reported.notify_all();
        return 0;
    }
    // Counts reports over the sink's whole life, not since the last call: a second start on the
    // same sink has to wait for 2. The predicate is checked before sleeping, so a report that came
    // earlier is not missed, and false after ten seconds keeps a silent task from hanging the
    // test.
    bool WaitForReports(int count) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_reported.wait_for(lock, std::chrono::seconds(10), [&] { return reports >= count; });
    }

    // The starting values of result and text differ from the expected 0 and 0, so those checks
    // cannot pass on a sink that got no report.
    oru::ResultCode result = -1;
    std::size_t text = 99;
    // A default id also differs from the test's thread, so comparing it means something only after
    // WaitForReports has returned true.
    std::thread::id thread;
    int reports = 0;

private:
    std::mutex m_lock;
    std::condition_variable m_reported;
};

class AgreementsModuleTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        StartRun();
    }
    void ReleaseHeld() override {
        manager.reset();
        task.reset();
    }
    // A run of the program: a new locator over the same Data folder, the manager's class with settings.
    void StartRun(bool with_settings = true) {
        // The order matters: the classes are registered with the new locator, then the settings
        // are attached to the manager's class, and only then is the manager asked for, because its
        // constructor caller has to be in place when it is made.
        StartLocator();
        RegisterAgreementsModule(Locator());
        if (with_settings) {
            AgreementsManagerSettings settings;
            // Only the second value is set here; the 7 that a test later reads as firstValue is
            // not given by this fixture.
            settings.second_value = 60;
            ASSERT_EQ(oru_helpers::AddClassConstructorWithSettings<IAgreementsManagerConstruct>(
                          Locator(), licensing::agreements::agreements_manager_clsid, settings),
                      0);
        }
        oru::ResultCode rc = 0;
        manager = Get<IAgreementsManager>(0, &rc);
        ASSERT_EQ(rc, 0);
        task = Get<ITask>(licensing::agreements::agreements_task_key, &rc);
        ASSERT_EQ(rc, 0);
    }
    QString RecordPath() const { return DataFolder() + "/agreements.xml"; }

    // Both pointers are replaced by StartRun, so after a restart the tests talk to the objects of
    // the new locator.
    oru::objptr_t<IAgreementsManager> manager;
    oru::objptr_t<ITask> task;
};

TEST_F(AgreementsModuleTest, TheManagerKeepsFactsByNameAcrossRuns) {
    AcceptanceFact held;
    const AcceptanceFact eula = Fact("Eula", 100, true);
    EXPECT_EQ(manager->GetFact(&eula, &held), oru::codes::not_found);

    const AcceptanceFact first[] = {Fact("Eula", 100, true), Fact("Orv", 200, false)};
    ASSERT_EQ(manager->RegisterFacts(std::begin(first), std::end(first)), 0);
    // Same name as a fact already held: the later one has to replace it, turning 100 and true into
    // 300 and false, while "Orv" stays as it was.
    const AcceptanceFact later[] = {Fact("Eula", 300, false)};
    ASSERT_EQ(manager->RegisterFacts(std::begin(later), std::end(later)), 0);

    // The manager is obtained anew from here on, so the answers below show what outlived the first
    // run.
    StartRun();
    ASSERT_EQ(manager->GetFact(&eula, &held), 0);
    EXPECT_STREQ(held.name.c_str(), "Eula");
    EXPECT_EQ(held.time, 300u);
    EXPECT_FALSE(held.accepted);
    // The time and flag of this key differ on purpose from what was registered (0 and true against
    // 200 and false): the lookup goes by name alone and the output is filled from the held fact.
    const AcceptanceFact orv = Fact("Orv", 0, true);
    ASSERT_EQ(manager->GetFact(&orv, &held), 0);
    EXPECT_EQ(held.time, 200u);
    EXPECT_FALSE(held.accepted);

    const auto settings = Node(OpenFile(RecordPath()), {"manager"});
    EXPECT_EQ(TextValue(settings, "firstValue"), "7");
    EXPECT_EQ(TextValue(settings, "secondValue"), "60");
}

TEST_F(AgreementsModuleTest, AFactThatCannotBeRecordedIsNotKept) {
    const AcceptanceFact first[] = {Fact("Eula", 100, true)};
    ASSERT_EQ(manager->RegisterFacts(std::begin(first), std::end(first)), 0);
    // The record file becomes a folder: it can be neither read nor replaced.
    ASSERT_TRUE(QFile::remove(RecordPath()));
    // The file has to be removed first, since a folder cannot be made at a path that a file
    // occupies.
    ASSERT_TRUE(QDir().mkpath(RecordPath()));
    const AcceptanceFact later[] = {Fact("Eula", 300, false)};
    EXPECT_TRUE(oru::Failed(manager->RegisterFacts(std::begin(later), std::end(later))));
    AcceptanceFact held;
    // The record path is a folder by now, so the 100 can only come from the manager's memory: the
    // failed registration must not have put 300 there.
    ASSERT_EQ(manager->GetFact(&first[0], &held), 0);
    EXPECT_EQ(held.time, 100u);
}

TEST_F(AgreementsModuleTest, TheManagersOtherAnswers) {
    AcceptanceFact held;
    EXPECT_EQ(manager->Reserved1(), oru::codes::not_implemented);
    EXPECT_EQ(manager->Reserved2(), oru::codes::not_implemented);
    EXPECT_EQ(manager->Reserved3(), oru::codes::not_implemented);
    EXPECT_EQ(manager->GetFact(nullptr, &held), oru::codes::invalid_argument);
    EXPECT_EQ(manager->RegisterFacts(nullptr, nullptr), oru::codes::invalid_argument);

    // A manager made without its settings registers nothing.
    StartRun(false);
    // The range itself is valid, so the refusal comes from the missing settings and not from the
    // argument check above.
    const AcceptanceFact facts[] = {Fact("Eula", 1, true)};
    EXPECT_EQ(manager->RegisterFacts(std::begin(facts), std::end(facts)), oru::codes::not_initialized);
}

TEST_F(AgreementsModuleTest, TheTaskReportsZeroFromItsOwnThreadAndCountsItsRunsAcrossRuns) {
    const auto sink = oru::objptr_t<oru::Object<TestSink>>::Attach(oru::Object<TestSink>::New(nullptr));
    // A start without a sink is refused and must not count as a run: the record ends at 2 although
    // Start is called three times.
    EXPECT_EQ(task->Start(0, nullptr), oru::codes::invalid_argument);
    ASSERT_EQ(task->Start(5, sink.get()), 0);
    ASSERT_TRUE(sink->WaitForReports(1));
    EXPECT_EQ(sink->result, 0);
    EXPECT_EQ(sink->text, 0u);
    EXPECT_NE(sink->thread, std::this_thread::get_id());

    ASSERT_EQ(task->Stop(), 0);
    StartRun();
    // The value changes from 5 to 0, so lastValue shows that the latest start overwrites the
    // earlier one, while runs adds up over both locators.
    ASSERT_EQ(task->Start(0, sink.get()), 0);
    ASSERT_TRUE(sink->WaitForReports(2));
    ASSERT_EQ(task->Stop(), 0);
    const auto node = Node(OpenFile(RecordPath()), {"task"});
    EXPECT_EQ(TextValue(node, "runs"), "2");
    EXPECT_EQ(TextValue(node, "lastValue"), "0");
    EXPECT_FALSE(TextValue(node, "lastStart").empty());
}

} // namespace
} // namespace bridge_test
