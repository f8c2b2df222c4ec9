#pragma once

#include <QDateTime>

/// The source of the current local date and time for code whose behaviour depends on it: the dates and
/// the age trimming of the report file, the time stamps of the journal and the scheduler's ticks.
///
/// Decision: these units read the time through this small interface rather than calling
/// QDateTime::currentDateTime() themselves, so that tests can set the time (a schedule that is due at
/// 12:30 in two days, report lines eight days old). Every user starts with systemClock() and offers
/// setClock(); a clock handed in is not owned and must outlive its user. Implementations must be
/// callable from any thread.
class IClock {
public:
    virtual ~IClock() = default;
    /// The current local date and time.
    virtual QDateTime now() const = 0;
};

/// The real clock (QDateTime::currentDateTime()); one process-wide object.
const IClock& systemClock();
