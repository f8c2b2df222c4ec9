#pragma once

#include "common/iclock.h"
#include "scheduler/iupdatessheduler.h"

#include <QDateTime>

class IUpdaterConfigurationModel;
class QPlimbContainer;
class QTimer;

/// The schedule timer: once a second it checks whether the schedule of the model's ShedulerSettings is
/// due, measured from a reference time taken from LastUpdate, and emits alarm() when it is. The update
/// processor's updateFinished() and shedulerChanged() re-base the reference time on the last step
/// boundary at or before now and start the ticks again. ShedulerType:
/// - 1 every PeriodValue minutes: due once that many minutes have passed; a tick more than 5 seconds
///   late moves the reference to the last boundary instead, without an alarm;
/// - 2 every PeriodValue hours: due once that many hours have passed;
/// - 3 every PeriodValue days at Time: in the minute of Time on a day a multiple of PeriodValue days
///   after the reference;
/// - 4 at Time on the ticked weekdays;
/// - any other value: never due.
/// Types 3 and 4 never fall due in the minute of the reference time itself. Changing ShedulerType or
/// PeriodValue re-bases the reference on LastUpdate.
///
/// Decision: a PeriodValue below 1 means no schedule for types 1 to 3 (they never fall due, and
/// re-basing takes LastUpdate as it is), and periods and elapsed times are computed in 64 bits, so no
/// PeriodValue overflows them or stalls the re-basing. An hourly schedule falls due once its hours have
/// passed, so a late tick cannot skip it.
///
/// Everything runs on the thread that owns the scheduler (the GUI thread).
class UpdatesSheduler : public IUpdatesSheduler {
    Q_OBJECT
public:
    /// Resolves IUpdateProcessor from the container (tag "*") and follows its updateFinished() and
    /// shedulerChanged(); then the timer starts. Throws ArgumentException "model" or "container" for a
    /// null argument, RuntimeInitializationException "Sheduler timer initialization failed", "Sheduler
    /// initialization failed" or "Sheduler Reinitialization failed" when a connection fails, and what
    /// the container throws. Neither argument is owned.
    Q_INVOKABLE UpdatesSheduler(IUpdaterConfigurationModel* model, QPlimbContainer* container);

    void setLastUpdate(QDateTime value) override;
    QDateTime lastUpdate() const override;

    /// The clock of the ticks; null restores the real clock. Not owned.
    void setClock(const IClock* clock);

protected slots:
    /// The tick.
    void checkUpdatePeriod();
    /// Re-bases the reference time and starts the timer.
    void clearUpdatePeriod();

private:
    void realign(qint64 stepMsecs, const QDateTime& now);
    bool isAtScheduledMinute(const QDateTime& now) const;
    bool isWeekdayTicked(const QDateTime& now) const;
    void fire();

    QTimer* m_timer;
    IUpdaterConfigurationModel* m_model;
    QDateTime m_reference;
    int m_type = 0;
    int m_period = 0;
    bool m_reinitialise = true;
    const IClock* m_clock = &systemClock();
};
