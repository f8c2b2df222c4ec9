// The main presenter's texts at fixed clock times: the last-update line, the schedule line of every
// type, the next start of every type (the cases the design names, a PeriodValue below 1, a LastUpdate
// years old, the week search from today) against a one-period-at-a-time reference, and the catalogue
// update message. Expected dates and times are formed with the system locale's short format.
#include "presenterfixture.h"

#include "settings/bindabledatetime.h"
#include "settings/shedulersettings.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

using namespace presenter_test;

// Goes through the system locale instead of a literal, so the expected texts hold on a machine
// with any regional settings, as long as the presenter formats with the same locale and short
// format.
QString date(const QDate& d) {
    return QLocale::system().toString(d, QLocale::ShortFormat);
}
QString time(const QTime& t) {
    return QLocale::system().toString(t, QLocale::ShortFormat);
}
// The English word between date and time is part of the expectation. The last-run line, the next
// start of the period types and the catalogue message all go through here, so a change to that
// wording is made in one place.
QString at(const QDateTime& dt) {
    return date(dt.date()) + " at " + time(dt.time());
}

// 15 March 2024 really is a Friday, and the other two days are counted back from it (14 and 11
// March). The weekday cases rely on this, so another base date has to keep the weekday. It also
// has to stay above the two constants that are derived from it, because they are initialised in
// order of definition.
const QDate friday(2024, 3, 15);
const QDate thursday = friday.addDays(-1);
const QDate monday = friday.addDays(-4);

// One row of schedule settings. Type 0 is started by hand, 1 counts minutes, 2 hours, 3 days, and
// 4 runs on ticked weekdays; the tests use 9 as a type outside these. The constructor is not
// explicit and has defaults, which lets a table row be as short as {1, 30}. A default last run is
// an invalid QDateTime, meaning that there has been none.
struct Schedule {
    Schedule(int type = 0, int period = 1, bool useTime = true, QTime time = QTime(8, 0), QDateTime last = {},
             QList<int> days = {})
        : type(type)
        , period(period)
        , useTime(useTime)
        , time(time)
        , last(last)
        , days(days) {}

    int type;
    int period;
    bool useTime;
    QTime time;
    QDateTime last;
    QList<int> days; // 1 = Monday
};

// Drives the presenter through its settings model and a settable clock, then reads the labels it
// filled. The settings stay in the model between calls, so several cases can share one window.
class TextsTest : public PresenterTest {
protected:
    void SetUp() override {
        PresenterTest::SetUp();
        // The base set-up comes first, then the presenter is constructed, and only then is its
        // window fetched. A failed assertion in SetUp keeps the test body from running with a null
        // view.
        construct();
        view = window();
        ASSERT_NE(view, nullptr);
    }

    // Sets the schedule and the clock, recomputes the texts; returns the schedule line.
    QString apply(const Schedule& s, const QDateTime& now) {
        // Each field of the schedule is written, also those the type does not use, so nothing from
        // the previous case in a loop leaks into the next.
        ShedulerSettings* settings = model->shedulerSettings();
        settings->ShedulerType()->setValue(s.type);
        settings->PeriodValue()->setValue(s.period);
        settings->UseTime()->setValue(s.useTime);
        settings->Time()->setValue(s.time);
        settings->LastUpdate()->setValue(s.last);
        // In week order with Monday at index 0, so day number 1 to 7 maps to index day - 1. Days
        // missing from the list are explicitly unticked: {2, 5} sets Tuesday and Friday and clears
        // the other five.
        BindableBool* days[] = {settings->Monday(),   settings->Tuesday(), settings->Wednesday(),
                                settings->Thursday(), settings->Friday(),  settings->Saturday(),
                                settings->Sunday()};
        for (int day = 1; day <= 7; ++day)
            days[day - 1]->setValue(s.days.contains(day));
        // The clock has to be set before the recomputation, which reads it to find the next start.
        clock.current = now;
        invoke("updateShedulerText");
        return view->ui.ShedulerState->text();
    }
    // One recomputation fills both lines, so this reuses apply(), drops the schedule line it
    // returns and reads the other label.
    QString nextStart(const Schedule& s, const QDateTime& now) {
        apply(s, now);
        return view->ui.ShedulerNextStart->text();
    }

    UpdaterView* view = nullptr;
};

// The clock stands on Friday and the last run on Thursday 09:30, so a line built from the wrong
// one of the two would show. Without a valid last run the label keeps its prefix and nothing
// follows it.
TEST_F(TextsTest, LastUpdateLine) {
    const QDateTime last(thursday, QTime(9, 30));
    apply(Schedule{0, 1, true, QTime(8, 0), last, {}}, QDateTime(friday, QTime(11, 5)));
    EXPECT_EQ(view->ui.UpdLastText->text(), "Last update: " + at(last));
    apply(Schedule{}, QDateTime(friday, QTime(11, 5)));
    EXPECT_EQ(view->ui.UpdLastText->text(), "Last update: ");
}

TEST_F(TextsTest, ScheduleLineOfEveryType) {
    const QDateTime now(friday, QTime(11, 5));
    // The day type shows its time only with useTime set. The week type shows it regardless, which
    // is why its rows pass false and still expect a time. With no weekday ticked the list is empty
    // and two blanks remain in "on  at"; an unknown type gives an empty line.
    const struct {
        Schedule schedule;
        QString expected;
    } cases[] = {
        {{0}, "Started by hand"},
        {{1, 30}, "Every 30 minutes"},
        {{2, 4}, "Every 4 hours"},
        {{3, 2, true, QTime(8, 0)}, "Every 2 days at " + time(QTime(8, 0))},
        {{3, 2, false, QTime(8, 0)}, "Every 2 days"},
        {{4, 1, false, QTime(8, 0), {}, {2, 5}}, "Every week on Tuesday, Friday at " + time(QTime(8, 0))},
        {{4, 1, false, QTime(21, 45), {}, {}}, "Every week on  at " + time(QTime(21, 45))},
        {{9}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(apply(c.schedule, now), c.expected);
    }
}

class TranslatedTextsTest : public TextsTest {
protected:
    // Filled in the constructor because that runs before SetUp(), where the presenter is
    // constructed with these texts.
    TranslatedTextsTest() {
        texts = {{"ShedulerEvenXminute", "Each minute"},
                 {"ShedulerEvenXHours", "Every %d hours (%d at most)"},
                 {"ShedulerEvenXday", "Every %D days"}};
    }
};

// A text without a placeholder is shown as it is and the number is dropped, so 30 does not appear
// in "Each minute". With two placeholders only the first takes the 4, and an upper-case one is
// left alone.
TEST_F(TranslatedTextsTest, OnlyTheFirstLowerCasePercentDIsReplaced) {
    const QDateTime now(friday, QTime(11, 5));
    EXPECT_EQ(apply({1, 30}, now), "Each minute");
    EXPECT_EQ(apply({2, 4}, now), "Every 4 hours (%d at most)");
    EXPECT_EQ(apply({3, 2, false}, now), "Every %D days");
}

// The next start as the design first stepped to it: one period at a time.
QDateTime steppedNextStart(const Schedule& s, const QDateTime& now) {
    // Without a last run the count starts at now, and since the loop condition includes equality
    // it moves on one full period: 11:05 with 10 minutes gives 11:15.
    QDateTime next = s.last.isValid() ? s.last : now;
    // The day type keeps the date of the last run but takes the scheduled time of day. A run on
    // Thursday at 09:00 with a time of 08:00 counts from Thursday 08:00, so every 2 days leads to
    // Saturday 08:00.
    if (s.type == 3)
        next = QDateTime(next.date(), s.time);
    // A start that falls exactly on now counts as past and moves on. The period must be at least
    // 1, or the loop would not end, so the tests with smaller periods do not call this. Any type
    // other than 1 and 2 is stepped in days.
    while (next <= now) {
        if (s.type == 1)
            next = next.addSecs(qint64(s.period) * 60);
        else if (s.type == 2)
            next = next.addSecs(qint64(s.period) * 3600);
        else
            next = next.addDays(s.period);
    }
    return next;
}

TEST_F(TextsTest, NextStartOfThePeriodTypes) {
    // The five-hour row shows the counting: from Wednesday 09:00, ten periods reach Friday 11:00,
    // which is not after 11:05, so the eleventh gives 16:00. A last run in the future is itself
    // the next start. The minute and hour rows pass a null time or leave it unused, as only the
    // day type reads it.
    const struct {
        const char* name;
        Schedule schedule;
        QDateTime now;
        QDateTime expected;
    } cases[] = {
        {"every 30 minutes from 10:00",
         {1, 30, true, QTime(), QDateTime(friday, QTime(10, 0))},
         QDateTime(friday, QTime(11, 5)),
         QDateTime(friday, QTime(11, 30))},
        {"every 2 days at 08:00 after yesterday 09:00",
         {3, 2, true, QTime(8, 0), QDateTime(thursday, QTime(9, 0))},
         QDateTime(friday, QTime(7, 0)),
         QDateTime(friday.addDays(1), QTime(8, 0))},
        {"exactly on a boundary",
         {1, 30, true, QTime(), QDateTime(friday, QTime(10, 0))},
         QDateTime(friday, QTime(11, 0)),
         QDateTime(friday, QTime(11, 30))},
        {"every 5 hours from two days ago",
         {2, 5, true, QTime(), QDateTime(friday.addDays(-2), QTime(9, 0))},
         QDateTime(friday, QTime(11, 5)),
         QDateTime(friday, QTime(16, 0))},
        {"a last run in the future",
         {1, 10, true, QTime(), QDateTime(friday, QTime(12, 0))},
         QDateTime(friday, QTime(11, 5)),
         QDateTime(friday, QTime(12, 0))},
        {"no last run: from now",
         {1, 10, true, QTime(), QDateTime()},
         QDateTime(friday, QTime(11, 5)),
         QDateTime(friday, QTime(11, 15))},
        {"every 3 days, today's time still ahead",
         {3, 3, true, QTime(18, 0), QDateTime(monday, QTime(6, 0))},
         QDateTime(friday, QTime(11, 5)),
         QDateTime(friday.addDays(2), QTime(18, 0))},
        {"every day, today's time ahead",
         {3, 1, true, QTime(18, 0), QDateTime(monday, QTime(6, 0))},
         QDateTime(friday, QTime(11, 5)),
         QDateTime(friday, QTime(18, 0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(steppedNextStart(c.schedule, c.now), c.expected); // the reference agrees with the case
        EXPECT_EQ(nextStart(c.schedule, c.now), "Next start: " + at(c.expected));
    }
}

// Decision under test: the next start is reached by arithmetic, so a LastUpdate decades old costs
// nothing, and gives what stepping would give.
TEST_F(TextsTest, NextStartFromAnOldLastRunIsComputedAtOnce) {
    const QDateTime now(friday, QTime(11, 5));
    // Stepping here would take more than fifteen million one-minute steps, so the expected time is
    // written out. The seconds of the last run carry over: 10:59:30 leads to 11:05:30, not
    // 11:05:00.
    const Schedule minutes{1, 1, true, QTime(), QDateTime(QDate(1994, 3, 15), QTime(10, 59, 30))};
    EXPECT_EQ(nextStart(minutes, now), "Next start: " + at(QDateTime(friday, QTime(11, 5, 30))));
    const Schedule days{3, 7, true, QTime(8, 0), QDateTime(QDate(1904, 1, 1), QTime(9, 0))};
    // Some 6,300 weekly steps are cheap enough for the reference. 1 January 1904 was a Friday, and
    // 08:00 on the current Friday has passed, so the result is 22 March 2024 at 08:00.
    const QDateTime expected = steppedNextStart(days, now);
    EXPECT_EQ(nextStart(days, now), "Next start: " + at(expected));
    // These two bounds check the reference itself: the next start lies after now and at most one
    // period ahead.
    EXPECT_GT(expected, now);
    EXPECT_LE(expected, now.addDays(7));
}

// Decision under test: a PeriodValue below 1 never falls due (as in the scheduler), so the text says
// there is no automatic start, and the computation ends.
TEST_F(TextsTest, APeriodBelowOneShowsNoAutomaticStart) {
    const QDateTime now(friday, QTime(11, 5));
    for (int type : {1, 2, 3}) {
        for (int period : {0, -5}) {
            // Gives each pair its own number in a failure message, for example 195 for type 2 with
            // period -5.
            SCOPED_TRACE(type * 100 + period);
            EXPECT_EQ(nextStart({type, period, true, QTime(8, 0), QDateTime(monday, QTime(9, 0))}, now),
                      "Next start: not scheduled");
        }
    }
    // Starting by hand shares the text of a period below 1, while an unknown type leaves only the
    // prefix.
    EXPECT_EQ(nextStart({0}, now), "Next start: not scheduled");
    EXPECT_EQ(nextStart({9}, now), "Next start: ");
}

TEST_F(TextsTest, NextStartOnTheTickedWeekdays) {
    const QString eight = " at " + time(QTime(8, 0));
    const QString evening = " at " + time(QTime(18, 0));
    // The line names a weekday and no date, so Friday today and Friday next week read alike; the
    // time in the suffix is what differs between those rows. With no day ticked the name is empty
    // and the time still follows.
    const struct {
        const char* name;
        Schedule schedule;
        QDateTime now;
        QString day;
        QString suffix;
    } cases[] = {
        {"only Wednesday, last run on Monday",
         {4, 1, true, QTime(8, 0), QDateTime(monday, QTime(9, 0)), {3}},
         QDateTime(monday, QTime(10, 0)),
         "Wednesday",
         eight},
        {"Friday today, its time ahead",
         {4, 1, true, QTime(18, 0), QDateTime(friday, QTime(9, 0)), {5}},
         QDateTime(friday, QTime(11, 5)),
         "Friday",
         evening},
        {"only Friday today, its time past: next week's",
         {4, 1, true, QTime(8, 0), QDateTime(friday, QTime(8, 0)), {5}},
         QDateTime(friday, QTime(11, 5)),
         "Friday",
         eight},
        {"Friday and Sunday, Friday's time past",
         {4, 1, true, QTime(8, 0), QDateTime(friday, QTime(8, 0)), {5, 7}},
         QDateTime(friday, QTime(11, 5)),
         "Sunday",
         eight},
        // The search starts from today, not from the last run's weekday (which would name Tuesday).
        {"Tuesday and Friday, last run Monday, Thursday after the time",
         {4, 1, true, QTime(8, 0), QDateTime(monday, QTime(9, 0)), {2, 5}},
         QDateTime(thursday, QTime(11, 5)),
         "Friday",
         eight},
        {"Tuesday and Friday, last run weeks ago, Saturday",
         {4, 1, true, QTime(8, 0), QDateTime(QDate(2024, 1, 2), QTime(9, 0)), {2, 5}},
         QDateTime(friday.addDays(1), QTime(11, 5)),
         "Tuesday",
         eight},
        {"no day ticked",
         {4, 1, true, QTime(8, 0), QDateTime(monday, QTime(9, 0)), {}},
         QDateTime(friday, QTime(11, 5)),
         "",
         eight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextStart(c.schedule, c.now), "Next start: " + c.day + c.suffix);
    }
}

TEST_F(TextsTest, TheCatalogueUpdateMessageNamesItsDate) {
    const QDateTime when(QDate(2024, 3, 1), QTime(9, 15));
    // The date is stored as whole seconds since the epoch, so it has to be set before the elements
    // are initialised from it.
    processor()->trpcLastUpdateDate = uint(when.toSecsSinceEpoch());
    invoke("initElements");
    // The word goes between the short date and the short time, also where the short date itself holds
    // a blank (as the C locale's "1 Mar 2024" does).
    EXPECT_EQ(view->ui.TrpcLastUpdate->text(), "A newer product catalogue has been in use since " + at(when));
    // isHidden() is asked because it reports the label's own state, whether or not the window is
    // on screen. The form starts with this label hidden, so the message has to reveal it.
    EXPECT_FALSE(view->ui.TrpcLastUpdate->isHidden());
}

} // namespace
