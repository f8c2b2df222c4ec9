/*
 * Compares the clock once a second with a reference time and raises the alarm when the configured
 * schedule is due. The first tick takes the reference from LastUpdate, and every tick reads type
 * and period afresh, so an edit needs no restart. An alarm stops the ticks until one of the
 * processor's signals reaches clearUpdatePeriod(), which sets a new reference and starts the timer
 * again.
 */
#include "scheduler/updatessheduler.h"

#include "anytag.h"
#include "common/argumentexception.h"
#include "common/runtimeinitializationexception.h"
#include "qplimbpointer.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/shedulersettings.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QTimer>

namespace {

constexpr qint64 MinuteMsecs = 60 * 1000;
constexpr qint64 HourMsecs = 60 * MinuteMsecs;
const QString MinuteFormat = QStringLiteral("dd:MM:hh:mm:yyyy");

} // namespace

UpdatesSheduler::UpdatesSheduler(IUpdaterConfigurationModel* model, QPlimbContainer* container)
    : m_timer(new QTimer(this))
    , m_model(model) {
    if (!model)
        throw ArgumentException("model");
    if (!container)
        throw ArgumentException("container");
    if (!connect(m_timer, &QTimer::timeout, this, &UpdatesSheduler::checkUpdatePeriod))
        throw RuntimeInitializationException("Sheduler timer initialization failed");
    {
        // By signature, not by member pointer: the processor's own class declares these signals again
        // and emits its own, and a connection by signature finds the most derived declaration (the
        // interface's when the class declares none).
        QPlimbPointer<IUpdateProcessor> processor(container, anyTag());
        if (!connect(processor.data(), SIGNAL(updateFinished()), this, SLOT(clearUpdatePeriod())))
            throw RuntimeInitializationException("Sheduler initialization failed");
        if (!connect(processor.data(), SIGNAL(shedulerChanged()), this, SLOT(clearUpdatePeriod())))
            throw RuntimeInitializationException("Sheduler Reinitialization failed");
    }
    m_timer->setInterval(1000);
    m_timer->setSingleShot(false);
    m_timer->start();
    // Leaves the reference to the first tick, so a LastUpdate stored after construction but before
    // that tick still counts.
    m_reinitialise = true;
}

void UpdatesSheduler::setLastUpdate(QDateTime value) {
    BindableDateTime* lastUpdate = m_model->shedulerSettings()->LastUpdate();
    lastUpdate->storeValue(value);
    lastUpdate->notify();
}

QDateTime UpdatesSheduler::lastUpdate() const {
    const QDateTime value = m_model->shedulerSettings()->LastUpdate()->value();
    // Without a recorded update the count starts now, so an interval schedule waits one full
    // period.
    return value.isValid() ? value : m_clock->now();
}

void UpdatesSheduler::setClock(const IClock* clock) {
    m_clock = clock ? clock : &systemClock();
}

void UpdatesSheduler::checkUpdatePeriod() {
    const ShedulerSettings* settings = m_model->shedulerSettings();
    const int type = settings->ShedulerType()->value();
    const int period = settings->PeriodValue()->value();
    const QDateTime now = m_clock->now();
    if (m_reinitialise) {
        m_type = type;
        m_period = period;
        m_reference = lastUpdate();
        m_reinitialise = false;
    }
    // Negative while the reference lies in the future, which keeps types 1 and 2 from falling due.
    const qint64 elapsed = m_reference.secsTo(now);
    switch (type) {
    case 1:
        if (period >= 1) {
            const qint64 step = 60 * qint64(period);
            // With a period of 10 the step is 600: 600 to 605 elapsed seconds fire, 606 or more
            // realign.
            if (elapsed - 5 > step)
                realign(step * 1000, now);
            else if (elapsed >= step)
                fire();
        }
        break;
    case 2:
        if (period >= 1 && elapsed >= 3600 * qint64(period))
            fire();
        break;
    case 3:
        // The period test comes first to keep zero out of the modulo. Day 0 matches too: a period
        // of 3 accepts days 0, 3 and 6.
        if (period >= 1 && m_reference.daysTo(now) % period == 0 && isAtScheduledMinute(now))
            fire();
        break;
    case 4:
        if (isWeekdayTicked(now) && isAtScheduledMinute(now))
            fire();
        break;
    default:
        break;
    }
    // This tick was still judged against the old reference; the next one adopts the new type and
    // period.
    if (type != m_type || period != m_period) {
        m_reference = lastUpdate();
        m_reinitialise = true;
    }
}

void UpdatesSheduler::clearUpdatePeriod() {
    const ShedulerSettings* settings = m_model->shedulerSettings();
    const qint64 period = settings->PeriodValue()->value();
    const qint64 stepMsecs = period * (settings->ShedulerType()->value() == 1 ? MinuteMsecs : HourMsecs);
    const QDateTime now = m_clock->now();
    m_reference = lastUpdate();
    if (stepMsecs > 0) {
        // Period 3 hours, LastUpdate 7 hours ago: 7 / 3 + 1 = 3 steps forward and one back leave
        // the reference 1 hour ago, so the alarm is 2 hours away. A future LastUpdate only moves
        // back one step and so becomes the due time itself.
        if (m_reference <= now)
            m_reference = m_reference.addMSecs((m_reference.msecsTo(now) / stepMsecs + 1) * stepMsecs);
        m_reference = m_reference.addMSecs(-stepMsecs);
    }
    m_timer->start();
}

// Type 1 after a late tick: the reference moves to the last step boundary before now.
void UpdatesSheduler::realign(qint64 stepMsecs, const QDateTime& now) {
    if (m_reference < now) {
        const qint64 behind = m_reference.msecsTo(now);
        // Rounds up before the step back: 606 s behind with a 600 s step gives two steps minus
        // one, leaving 6 s elapsed.
        m_reference = m_reference.addMSecs((behind + stepMsecs - 1) / stepMsecs * stepMsecs);
    }
    m_reference = m_reference.addMSecs(-stepMsecs);
}

// The hour and minute of Time, but not in the minute of the reference time itself.
bool UpdatesSheduler::isAtScheduledMinute(const QDateTime& now) const {
    const QTime time = m_model->shedulerSettings()->Time()->value();
    // An invalid Time has hour -1 and so never matches.
    return now.time().hour() == time.hour() && now.time().minute() == time.minute() &&
           m_reference.toString(MinuteFormat) != now.toString(MinuteFormat);
}

bool UpdatesSheduler::isWeekdayTicked(const QDateTime& now) const {
    const ShedulerSettings* settings = m_model->shedulerSettings();
    const BindableBool* days[] = {settings->Monday(),   settings->Tuesday(), settings->Wednesday(),
                                  settings->Thursday(), settings->Friday(),  settings->Saturday(),
                                  settings->Sunday()};
    const int day = now.date().dayOfWeek();
    return day >= 1 && day <= 7 && days[day - 1]->value();
}

void UpdatesSheduler::fire() {
    // Stopped before the signal, so that a slot restarting the timer during alarm() is not undone.
    m_timer->stop();
    emit alarm();
}
