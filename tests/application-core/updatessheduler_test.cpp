// The updates scheduler: each schedule type on a clock the test sets, the re-basing that the update
// processor's signals start, and periods that are out of range.
#include "common/argumentexception.h"
#include "fakeclock.h"
#include "fakeupdateprocessor.h"
#include "qplimbcontainer.h"
#include "scheduler/updatessheduler.h"
#include "settings/updaterconfigurationmodel.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The update processor as the scheduler sees it: a source of updateFinished() and shedulerChanged().
class FakeUpdateProcessor : public StubUpdateProcessor {};

// A processor whose class declares the two signals again and emits its own, as the bridge's does.
class RedeclaringUpdateProcessor : public StubUpdateProcessor {
    Q_OBJECT
signals:
    // Moc gives this class its own signals under these names, so a connection made to the signals
    // of the same name in a base class does not hear them.
    void updateFinished();
    void shedulerChanged();
};

QDateTime at(const char* text) {
    const QDateTime time = QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd hh:mm:ss");
    // A text that does not parse is recorded as a failure but does not stop the test; the invalid
    // time is still returned.
    EXPECT_TRUE(time.isValid()) << text;
    return time;
}

enum Action {
    Tick,          // one timer tick; `alarm` says whether it raises the alarm
    FinishRun,     // an update run ends: LastUpdate is set to now, then the processor's updateFinished()
    ChangeShedule, // the processor's shedulerChanged()
    SetPeriod,     // PeriodValue becomes `value`
};

struct Step {
    // The clock is set to this time before the action runs. It may also go back, as in the days
    // case that ticks at 12:31 and then at 12:30.
    const char* time;
    Action action;
    // Read for Tick only, as value is for SetPeriod, so other steps can leave both out.
    bool alarm = false;
    int value = 0;
};

struct ShedulerCase {
    const char* name;
    // 1 counts minutes, 2 hours and 3 days, and 4 goes by the ticked weekdays; 0 and the unknown 7
    // raise no alarm.
    int type;
    // Minutes need a punctual tick: from 10:00:00 with period 10 a tick at 10:10:00 alarms, but
    // one at 10:10:06 only moves the due time on to 10:20:00. Hours are more lenient, and 11:00:02
    // still alarms for 11:00:00. Below 1 there is no alarm for types 1 to 3, and type 4 ignores
    // the period. 40000000 minutes are 2400000000 seconds, more than a signed 32-bit number holds.
    int period;
    // Used by types 3 and 4, which match to the minute: 09:00:30 counts as 09:00. A reference
    // within that same minute blocks the alarm, so after a run at 12:30:10 the tick at 12:30:40 is
    // silent and the next day's fires.
    QTime time;
    std::vector<int> weekdays; // 1 Monday to 7 Sunday
    // The reference from which the periods count. For every second day from 3 June, 4 June is
    // skipped and 5 June at 12:30 is due.
    const char* lastUpdate;
    // Run in order against one scheduler, so each step starts from the state the earlier ones
    // left, including a timer stopped by an alarm.
    std::vector<Step> steps;
};

// 2026-06-05 is a Friday.
const ShedulerCase Cases[] = {
    {"MinutesFallDueWhenThePeriodHasPassed",
     1,
     10,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 10:09:59", Tick, false}, {"2026-06-05 10:10:00", Tick, true}}},
    {"MinutesRealignWithoutAlarmAfterALateTick",
     1,
     10,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 10:10:06", Tick, false},
      {"2026-06-05 10:19:59", Tick, false},
      {"2026-06-05 10:20:00", Tick, true}}},
    {"MinutesRebaseOnTheEndOfARun",
     1,
     10,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 10:10:00", Tick, true},
      {"2026-06-05 10:10:30", FinishRun},
      {"2026-06-05 10:20:29", Tick, false},
      {"2026-06-05 10:20:30", Tick, true}}},
    {"MinutesRebaseOnAScheduleChange",
     1,
     10,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 10:10:00", Tick, true},
      {"2026-06-05 10:15:00", ChangeShedule},
      {"2026-06-05 10:19:59", Tick, false},
      {"2026-06-05 10:20:00", Tick, true}}},
    {"ANewPeriodRebasesOnLastUpdate",
     1,
     10,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 10:10:06", Tick, false},
      {"2026-06-05 10:11:00", SetPeriod, false, 20},
      {"2026-06-05 10:12:00", Tick, false},
      {"2026-06-05 10:20:00", Tick, true}}},
    {"HoursFallDueWhenThePeriodHasPassed",
     2,
     1,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 10:59:59", Tick, false}, {"2026-06-05 11:00:00", Tick, true}}},
    {"HoursFallDueAfterALateTick",
     2,
     1,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 10:59:59", Tick, false}, {"2026-06-05 11:00:02", Tick, true}}},
    {"HoursRebaseOnTheEndOfARun",
     2,
     2,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 12:00:00", Tick, true},
      {"2026-06-05 12:02:00", FinishRun},
      {"2026-06-05 14:01:59", Tick, false},
      {"2026-06-05 14:02:00", Tick, true}}},
    {"HoursFromAReferenceDecadesAgo",
     2,
     1,
     {},
     {},
     "1950-01-01 00:00:00",
     {{"2026-06-05 10:00:00", Tick, true}}},
    {"DaysFallDueAtTimeEveryNthDay",
     3,
     2,
     QTime(12, 30),
     {},
     "2026-06-03 08:00:00",
     {{"2026-06-04 12:30:00", Tick, false},
      {"2026-06-05 12:29:59", Tick, false},
      {"2026-06-05 12:30:00", Tick, true},
      {"2026-06-05 12:31:00", FinishRun},
      {"2026-06-06 12:30:00", Tick, false},
      {"2026-06-07 12:31:00", Tick, false},
      {"2026-06-07 12:30:00", Tick, true}}},
    {"DaysNeverInTheMinuteOfTheReference",
     3,
     1,
     QTime(12, 30),
     {},
     "2026-06-05 12:30:10",
     {{"2026-06-05 12:30:40", Tick, false}, {"2026-06-06 12:30:00", Tick, true}}},
    {"WeekdaysFallDueOnTickedDaysAtTime",
     4,
     1,
     QTime(9, 0),
     {5},
     "2026-06-04 18:00:00",
     {{"2026-06-05 08:59:59", Tick, false},
      {"2026-06-05 09:00:00", Tick, true},
      {"2026-06-05 09:01:00", FinishRun},
      {"2026-06-06 09:00:00", Tick, false},
      {"2026-06-11 09:00:00", Tick, false},
      {"2026-06-12 09:00:30", Tick, true}}},
    {"WeekdaysNeverInTheMinuteOfTheReference",
     4,
     1,
     QTime(9, 0),
     {5},
     "2026-06-05 09:00:05",
     {{"2026-06-05 09:00:30", Tick, false}, {"2026-06-12 09:00:00", Tick, true}}},
    {"NoSchedule",
     0,
     1,
     QTime(9, 0),
     {1, 2, 3, 4, 5, 6, 7},
     "2026-06-05 09:00:00",
     {{"2026-06-06 09:00:00", Tick, false}, {"2027-06-05 09:00:00", Tick, false}}},
    {"AnUnknownTypeIsNoSchedule",
     7,
     1,
     QTime(9, 0),
     {1, 2, 3, 4, 5, 6, 7},
     "2026-06-05 09:00:00",
     {{"2026-06-06 09:00:00", Tick, false}, {"2027-06-05 09:00:00", Tick, false}}},
    // A period below 1 is no schedule for types 1 to 3 and does not stall the re-basing.
    {"ZeroMinutesNeverFallDue",
     1,
     0,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 10:00:00", Tick, false},
      {"2026-06-05 11:00:00", Tick, false},
      {"2026-06-05 11:00:30", FinishRun},
      {"2026-06-06 11:00:00", Tick, false}}},
    {"NegativeHoursNeverFallDue",
     2,
     -3,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 14:00:00", Tick, false},
      {"2026-06-05 14:00:30", FinishRun},
      {"2026-06-06 14:00:00", Tick, false}}},
    {"ZeroDaysNeverFallDue",
     3,
     0,
     QTime(12, 30),
     {},
     "2026-06-04 10:00:00",
     {{"2026-06-05 12:30:00", Tick, false},
      {"2026-06-05 12:31:00", FinishRun},
      {"2026-06-06 12:30:00", Tick, false}}},
    {"WeekdaysIgnoreANegativePeriod",
     4,
     -1,
     QTime(9, 0),
     {5},
     "2026-06-04 18:00:00",
     {{"2026-06-05 09:00:00", Tick, true},
      {"2026-06-05 09:01:00", FinishRun},
      {"2026-06-12 09:00:00", Tick, true}}},
    // Periods whose seconds do not fit 32 bits.
    {"HugeMinutesDoNotOverflow",
     1,
     40000000,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 10:01:00", Tick, false},
      {"2027-06-05 10:00:00", Tick, false},
      {"2027-06-05 10:00:30", FinishRun},
      {"2028-06-05 10:00:00", Tick, false}}},
    {"HugeHoursDoNotOverflow",
     2,
     INT_MAX,
     {},
     {},
     "2026-06-05 10:00:00",
     {{"2026-06-05 11:00:00", Tick, false},
      {"2126-06-05 10:00:00", Tick, false},
      {"2126-06-05 10:00:30", FinishRun},
      {"2226-06-05 10:00:00", Tick, false}}},
};

// Names the case in test output.
void PrintTo(const ShedulerCase& c, std::ostream* out) {
    *out << c.name;
}

class UpdatesShedulerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The timers need an application object, and Qt allows only one at a time, so an existing
        // one is used as it is.
        if (!QCoreApplication::instance())
            application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        // Does nothing if the application was already there, since the pointer is then null.
        // Resetting it lets the next suite built on this fixture start again from a clean state.
        delete application;
        application = nullptr;
    }

    void SetUp() override {
        model = new UpdaterConfigurationModel;
        processor = new FakeUpdateProcessor;
        // The scheduler takes a container as a constructor argument, so the container has to be
        // able to supply itself.
        container.registerInstance<QPlimbContainer, QPlimbContainer>(&container, "");
        container.registerInstance<IUpdaterConfigurationModel, UpdaterConfigurationModel>(model, "");
        // Must be registered before the scheduler is resolved, because construction throws when
        // the container has no update processor.
        container.registerInstance<IUpdateProcessor, FakeUpdateProcessor>(processor, "");
        container.registerType<IUpdatesSheduler, UpdatesSheduler>(Lifestyle(LifestyleSingleton));
    }

    UpdatesSheduler* makeSheduler() {
        // Resolved through the interface as in the program, then cast to the class, since the
        // tests need setClock() and the timer.
        auto* sheduler = qobject_cast<UpdatesSheduler*>(container.resolve<IUpdatesSheduler>("*"));
        EXPECT_NE(sheduler, nullptr);
        // EXPECT_NE lets the method go on after a failure, so null must be kept away from
        // setClock(). The fake clock takes over only once the constructor has run.
        if (sheduler)
            sheduler->setClock(&clock);
        return sheduler;
    }

    static void tick(UpdatesSheduler* sheduler) {
        // Calls the tick slot by name and directly, so an alarm has been counted by the time this
        // returns and no test waits for real seconds.
        ASSERT_TRUE(QMetaObject::invokeMethod(sheduler, "checkUpdatePeriod", Qt::DirectConnection));
    }

    ShedulerSettings* shedule() { return model->shedulerSettings(); }

    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
    // static and not locals of the suite's setup.
    static int argc;
    static char* argv[];
    static QCoreApplication* application;

    // Declared before the container and therefore destroyed after it, so the clock outlives what
    // the container releases.
    FakeClock clock;
    QPlimbContainer container;
    UpdaterConfigurationModel* model = nullptr;
    FakeUpdateProcessor* processor = nullptr;
};

int UpdatesShedulerTest::argc = 1;
// The closing null pointer is part of the form main() receives, and argc does not count it.
char* UpdatesShedulerTest::argv[] = {const_cast<char*>("core_tests"), nullptr};
QCoreApplication* UpdatesShedulerTest::application = nullptr;

class ShedulerCaseTest : public UpdatesShedulerTest, public ::testing::WithParamInterface<ShedulerCase> {};

TEST_P(ShedulerCaseTest, RaisesTheAlarmWhenDue) {
    const ShedulerCase& c = GetParam();
    shedule()->ShedulerType()->setValue(c.type);
    shedule()->PeriodValue()->setValue(c.period);
    shedule()->Time()->setValue(c.time);
    // Starts with Monday to match the numbers 1 to 7, so weekday 5 reads index 4, which is Friday.
    BindableBool* days[] = {shedule()->Monday(),   shedule()->Tuesday(), shedule()->Wednesday(),
                            shedule()->Thursday(), shedule()->Friday(),  shedule()->Saturday(),
                            shedule()->Sunday()};
    for (int day : c.weekdays)
        days[day - 1]->setValue(true);
    shedule()->LastUpdate()->setValue(at(c.lastUpdate));
    // The clock starts at the reference, so no time has passed when the scheduler first uses it.
    clock.current = at(c.lastUpdate);

    UpdatesSheduler* sheduler = makeSheduler();
    ASSERT_NE(sheduler, nullptr);
    // The real one-second timer. No event loop runs in this test, so it cannot fire by itself and
    // only the Tick steps count.
    QTimer* timer = sheduler->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    QSignalSpy alarms(sheduler, &IUpdatesSheduler::alarm);
    for (const Step& step : c.steps) {
        SCOPED_TRACE(step.time);
        clock.current = at(step.time);
        // Compared per step, so an alarm in the wrong step is reported there and not hidden in a
        // correct total.
        const int before = alarms.count();
        switch (step.action) {
        case Tick:
            tick(sheduler);
            EXPECT_EQ(alarms.count() - before, step.alarm ? 1 : 0);
            if (step.alarm) {
                // An alarm stops the timer, so it is not raised again while the update it asked
                // for is running; one of the processor's signals starts it again.
                EXPECT_FALSE(timer->isActive());
            }
            break;
        case FinishRun:
            // The end of the run becomes the new reference before the signal starts the re-basing:
            // a run that ends at 10:10:30 with period 10 is next due at 10:20:30, not at 10:20:00.
            sheduler->setLastUpdate(clock.current);
            emit processor->updateFinished();
            EXPECT_TRUE(timer->isActive());
            break;
        case ChangeShedule:
            // LastUpdate stays as it was, so a change at 10:15:00 with reference 10:00:00 and
            // period 10 is due at 10:20:00 and not ten minutes after the change.
            emit processor->shedulerChanged();
            EXPECT_TRUE(timer->isActive());
            break;
        case SetPeriod:
            // No processor signal follows, so the scheduler has to notice the new value itself.
            // Period 20 set at 10:11:00 is due at 10:20:00, counted from LastUpdate at 10:00:00
            // and not from the late tick at 10:10:06.
            shedule()->PeriodValue()->setValue(step.value);
            break;
        }
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Shedules, ShedulerCaseTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ShedulerCase>& info) { return info.param.name; });

TEST_F(UpdatesShedulerTest, TicksEverySecondOnceBuilt) {
    UpdatesSheduler* sheduler = makeSheduler();
    ASSERT_NE(sheduler, nullptr);
    const QTimer* timer = sheduler->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // The timer already runs after construction, without a start call or a signal from the
    // processor.
    EXPECT_TRUE(timer->isActive());
    // In milliseconds. The minute schedule gives no alarm for a tick that is six seconds late, so
    // a much longer interval could miss its due times.
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_FALSE(timer->isSingleShot());
}

TEST_F(UpdatesShedulerTest, LastUpdateIsTheSettingOrNow) {
    UpdatesSheduler* sheduler = makeSheduler();
    ASSERT_NE(sheduler, nullptr);
    // LastUpdate is not set yet, so lastUpdate() falls back to the clock and follows this change
    // made after construction.
    clock.current = at("2026-06-05 10:00:00");
    EXPECT_EQ(sheduler->lastUpdate(), clock.current);

    // QOverload picks the signal by its argument type, which is needed when a signal name has
    // several forms.
    QSignalSpy changes(shedule()->LastUpdate(), QOverload<QDateTime>::of(&BindableDateTime::valueChanged));
    sheduler->setLastUpdate(at("2026-06-01 08:00:00"));
    sheduler->setLastUpdate(at("2026-06-01 08:00:00"));
    // Setting the same time a second time still notifies, so listeners hear of every call and not
    // just of changed values.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(sheduler->lastUpdate(), at("2026-06-01 08:00:00"));
    EXPECT_EQ(shedule()->LastUpdate()->value(), at("2026-06-01 08:00:00"));
}

TEST_F(UpdatesShedulerTest, NeedsAModelAContainerAndAProcessor) {
    try {
        UpdatesSheduler sheduler(nullptr, &container);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& error) {
        EXPECT_STREQ(error.what(), "model");
    }
    try {
        UpdatesSheduler sheduler(model, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& error) {
        EXPECT_STREQ(error.what(), "container");
    }
    QPlimbContainer empty;
    // Without a registered processor the constructor must fail. The kind of exception is left
    // open, as the lookup in the container may decide it.
    EXPECT_ANY_THROW({ UpdatesSheduler rejected(model, &empty); });
}

TEST_F(UpdatesShedulerTest, FollowsTheSignalsThatTheProcessorsClassDeclares) {
    // A container of its own, because the fixture's already holds the plain fake processor under
    // the same interface.
    QPlimbContainer own;
    auto* redeclaring = new RedeclaringUpdateProcessor;
    own.registerInstance<QPlimbContainer, QPlimbContainer>(&own, "");
    own.registerInstance<IUpdateProcessor, RedeclaringUpdateProcessor>(redeclaring, "");
    // Declared after the container, so it is destroyed before the container it was given.
    UpdatesSheduler sheduler(model, &own);
    sheduler.setClock(&clock);
    QTimer* timer = sheduler.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // Set after construction here, so the scheduler must take up type, period and reference from
    // settings that change while it exists.
    shedule()->ShedulerType()->setValue(1);
    shedule()->PeriodValue()->setValue(10);
    shedule()->LastUpdate()->setValue(at("2026-06-05 10:00:00"));
    QSignalSpy alarms(&sheduler, &IUpdatesSheduler::alarm);

    const struct {
        // Points to the signals of the redeclaring class, so the call below emits exactly those
        // and not the inherited ones.
        void (RedeclaringUpdateProcessor::*signal)();
        const char* name;
    } signalCases[] = {{&RedeclaringUpdateProcessor::updateFinished, "updateFinished"},
                       {&RedeclaringUpdateProcessor::shedulerChanged, "shedulerChanged"}};
    int expectedAlarms = 0;
    for (const auto& c : signalCases) {
        SCOPED_TRACE(c.name);
        // The first pass finds no valid time and starts at 10:10:00, ten minutes after the
        // reference; the second adds 600 seconds and lands on 10:20:00, ten minutes after the run
        // recorded in the first.
        clock.current = clock.current.isValid() ? clock.current.addSecs(600) : at("2026-06-05 10:10:00");
        tick(&sheduler);
        EXPECT_EQ(alarms.count(), ++expectedAlarms);
        EXPECT_FALSE(timer->isActive());
        // Moves the reference on to this pass's time, from which the next pass's period counts.
        sheduler.setLastUpdate(clock.current);
        (redeclaring->*c.signal)();
        // The alarm had stopped the timer, so it can run again only because the signal reached the
        // scheduler.
        EXPECT_TRUE(timer->isActive());
    }
}

} // namespace

#include "updatessheduler_test.moc"
