// The main presenter's texts of the schedule, the last update and the catalogue update. Dates and
// times take the system locale's short format.
#include "presenter/updaterapplicationpresenter.h"

#include "presenter/settingvalue.h"

#include "localization/ilocalizationmanager.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/shedulersettings.h"

#include <QDateTime>
#include <QLocale>

namespace {

const int daysInWeek = 7;
const qint64 msecsPerMinute = 60 * 1000;
const qint64 msecsPerHour = 60 * msecsPerMinute;

QString shortDate(const QDate& date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString shortTime(const QTime& time) {
    return QLocale::system().toString(time, QLocale::ShortFormat);
}

// The text with its first "%d" (case-sensitive) replaced by the number; unchanged without one.
QString withNumber(QString text, int number) {
    const int at = text.indexOf(QLatin1String("%d"));
    if (at >= 0)
        text.replace(at, 2, QString::number(number));
    return text;
}

// The first of last, last + step, last + 2 step, ... that is later than now, reached by arithmetic
// (step > 0): a LastUpdate years old costs no more than a recent one.
QDateTime firstAfter(const QDateTime& last, qint64 stepMsecs, const QDateTime& now) {
    const qint64 elapsed = last.msecsTo(now);
    if (elapsed < 0)
        return last;
    return last.addMSecs((elapsed / stepMsecs + 1) * stepMsecs);
}

// The first of start, start + period days, ... that is later than now (period > 0). Days are calendar
// days, so the time of day stays across a change of the clocks.
QDateTime firstDayAfter(const QDateTime& start, int period, const QDateTime& now) {
    const qint64 days = start.date().daysTo(now.date());
    QDateTime next = days > 0 ? start.addDays(days / period * period) : start;
    if (next <= now)
        next = next.addDays(period);
    return next;
}

} // namespace

QString UpdaterApplicationPresenter::translate(const QString& key) const {
    return localizationManager->translate(key, QString());
}

QString UpdaterApplicationPresenter::lastUpdateText() const {
    QString text = translate(QStringLiteral("UpdLastText"));
    const QDateTime last = model->shedulerSettings()->LastUpdate()->variant().toDateTime();
    if (last.isValid() && !last.isNull())
        text += shortDate(last.date()) + QLatin1Char(' ') + translate(QStringLiteral("ShedulerEvenXdayIn")) +
                QLatin1Char(' ') + shortTime(last.time());
    return text;
}

// Decision: the short date, " ", T("ShedulerEvenXdayIn"), " " and the short time. Inserting the word
// before the first blank of the short date-time text gives the same wherever the short date has no
// blank, and would split the date where it has one ("1 at Mar 2024 09:15").
QString UpdaterApplicationPresenter::lastUpdateMessageText(uint date) const {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(date));
    return translate(QStringLiteral("TrpcLastUpdateMessage")) + QLatin1Char(' ') + shortDate(when.date()) +
           QLatin1Char(' ') + translate(QStringLiteral("ShedulerEvenXdayIn")) + QLatin1Char(' ') +
           shortTime(when.time());
}

QString UpdaterApplicationPresenter::shedulerStateText() {
    const ShedulerSettings* schedule = model->shedulerSettings();
    const int period = intSetting(schedule->PeriodValue());
    const QString at = QLatin1Char(' ') + translate(QStringLiteral("ShedulerEvenXdayIn")) + QLatin1Char(' ');
    const QString time = shortTime(schedule->Time()->variant().toTime());
    switch (intSetting(schedule->ShedulerType())) {
    case 0:
        return translate(QStringLiteral("Handsstart"));
    case 1:
        return withNumber(translate(QStringLiteral("ShedulerEvenXminute")), period);
    case 2:
        return withNumber(translate(QStringLiteral("ShedulerEvenXHours")), period);
    case 3: {
        QString text = withNumber(translate(QStringLiteral("ShedulerEvenXday")), period);
        if (boolSetting(schedule->UseTime()))
            text += at + time;
        return text;
    }
    case 4:
        return translate(QStringLiteral("WeeksEven")) + weekdaysText() + at + time;
    default:
        return QString();
    }
}

void UpdaterApplicationPresenter::fillWeekdayLists() {
    const ShedulerSettings* schedule = model->shedulerSettings();
    const BindableBool* days[daysInWeek] = {schedule->Monday(),   schedule->Tuesday(), schedule->Wednesday(),
                                            schedule->Thursday(), schedule->Friday(),  schedule->Saturday(),
                                            schedule->Sunday()};
    const char* names[daysInWeek] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};
    weekdaySelected.clear();
    weekdayNames.clear();
    for (int copy = 0; copy < 2; ++copy) {
        for (int day = 0; day < daysInWeek; ++day) {
            weekdaySelected.append(boolSetting(days[day]));
            weekdayNames.append(translate(QString::fromLatin1(names[day])));
        }
    }
}

QString UpdaterApplicationPresenter::weekdaysText() {
    fillWeekdayLists();
    QStringList selected;
    for (int day = 0; day < daysInWeek; ++day) {
        if (weekdaySelected.at(day))
            selected.append(weekdayNames.at(day));
    }
    return selected.join(QStringLiteral(", "));
}

// The name of the next ticked weekday at Time: today while Time is still ahead, else the first ticked
// day after today (today again a week later when only today is ticked); empty when no day is ticked.
//
// Decision: the search starts from today. Starting from LastUpdate's weekday, as the week search was
// first written, names a day already past once the last run is more than a day old (Tuesday and
// Friday ticked, last run on Monday, on Thursday after Time it would name Tuesday while the scheduler
// fires on Friday). With the last run today both starts agree.
QString UpdaterApplicationPresenter::nextWeekdayName(const QDateTime& now) const {
    const QTime time = model->shedulerSettings()->Time()->variant().toTime();
    const int today = now.date().dayOfWeek(); // 1 = Monday
    for (int i = today; i < today + daysInWeek; ++i) {
        if (i == today && time >= now.time() && weekdaySelected.value(i - 1))
            return weekdayNames.value(i - 1);
        if (weekdaySelected.value(i))
            return weekdayNames.value(i);
    }
    return QString();
}

// Every caller has just computed the state text, which fills the weekday lists.
//
// Decision: a PeriodValue below 1 never falls due in the scheduler, so types 1 to 3 then show the
// text of no automatic start; the next start is reached by arithmetic, with the same result as
// stepping one period at a time.
QString UpdaterApplicationPresenter::nextStartText() {
    const ShedulerSettings* schedule = model->shedulerSettings();
    const QDateTime now = clock->now();
    QDateTime last = schedule->LastUpdate()->variant().toDateTime();
    if (!last.isValid())
        last = now;
    const int period = intSetting(schedule->PeriodValue());
    const QTime time = schedule->Time()->variant().toTime();
    const QString at = QLatin1Char(' ') + translate(QStringLiteral("ShedulerEvenXdayIn")) + QLatin1Char(' ');
    const QString prefix = translate(QStringLiteral("ShedulerNextStart")) + QLatin1Char(' ');
    const auto dateAndTime = [&at](const QDateTime& next) {
        return shortDate(next.date()) + at + shortTime(next.time());
    };

    const int type = intSetting(schedule->ShedulerType());
    if (type >= 1 && type <= 3 && period < 1)
        return prefix + translate(QStringLiteral("SimpleHandsstart"));
    switch (type) {
    case 0:
        return prefix + translate(QStringLiteral("SimpleHandsstart"));
    case 1:
        return prefix + dateAndTime(firstAfter(last, period * msecsPerMinute, now));
    case 2:
        return prefix + dateAndTime(firstAfter(last, period * msecsPerHour, now));
    case 3:
        return prefix + dateAndTime(firstDayAfter(QDateTime(last.date(), time), period, now));
    case 4:
        return prefix + nextWeekdayName(now) + at + shortTime(time);
    default:
        return prefix;
    }
}
