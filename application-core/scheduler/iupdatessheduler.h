#pragma once

#include <QDateTime>
#include <QObject>

/// The schedule timer of the windowed edition: announces when the schedule of ShedulerSettings is due.
class IUpdatesSheduler : public QObject {
    Q_OBJECT
public:
    /// Stores the value into the schedule's LastUpdate and notifies, also when it did not change.
    virtual void setLastUpdate(QDateTime value) = 0;
    /// LastUpdate when it holds a valid date-time, otherwise the current date-time.
    virtual QDateTime lastUpdate() const = 0;

signals:
    /// The schedule is due; the timer has stopped and stays stopped until the scheduler is re-based.
    void alarm();
    /// For the front ends' use; the scheduler itself does not emit it.
    void shedulerChanged();

protected:
    IUpdatesSheduler() = default;
};
