#pragma once

#include "settings/bindablebool.h"
#include "settings/bindabledatetime.h"
#include "settings/bindableinteger.h"
#include "settings/bindabletime.h"
#include "settings/isettings.h"

/// The update schedule; read by the scheduler.
/// The property name is the key; the Qt properties are listed in this order.
class ShedulerSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableDateTime* LastUpdate READ LastUpdate)
    Q_PROPERTY(BindableInteger* ShedulerType READ ShedulerType)
    Q_PROPERTY(BindableInteger* PeriodValue READ PeriodValue WRITE setPeriodValue)
    Q_PROPERTY(BindableBool* UseTime READ UseTime WRITE setUseTime)
    Q_PROPERTY(BindableTime* Time READ Time)
    Q_PROPERTY(BindableBool* Monday READ Monday WRITE setMonday)
    Q_PROPERTY(BindableBool* Tuesday READ Tuesday)
    Q_PROPERTY(BindableBool* Wednesday READ Wednesday)
    Q_PROPERTY(BindableBool* Thursday READ Thursday)
    Q_PROPERTY(BindableBool* Friday READ Friday)
    Q_PROPERTY(BindableBool* Saturday READ Saturday)
    Q_PROPERTY(BindableBool* Sunday READ Sunday)

public:
    Q_INVOKABLE ShedulerSettings();

    /// Date and time of the last update run.
    BindableDateTime* LastUpdate() { return &m_lastUpdate; }
    const BindableDateTime* LastUpdate() const { return &m_lastUpdate; }

    /// Schedule type: 0 none, 1 every N minutes, 2 every N hours, 3 every N days at Time, 4 on the
    /// ticked weekdays at Time.
    BindableInteger* ShedulerType() { return &m_shedulerType; }
    const BindableInteger* ShedulerType() const { return &m_shedulerType; }

    /// N of types 1 to 3.
    BindableInteger* PeriodValue() { return &m_periodValue; }
    const BindableInteger* PeriodValue() const { return &m_periodValue; }
    void setPeriodValue(BindableInteger* value);

    /// Use the time of day Time.
    BindableBool* UseTime() { return &m_useTime; }
    const BindableBool* UseTime() const { return &m_useTime; }
    void setUseTime(BindableBool* value);

    /// Time of day of types 3 and 4.
    BindableTime* Time() { return &m_time; }
    const BindableTime* Time() const { return &m_time; }

    /// Weekday flag of type 4.
    BindableBool* Monday() { return &m_monday; }
    const BindableBool* Monday() const { return &m_monday; }
    void setMonday(BindableBool* value);

    /// Weekday flag of type 4.
    BindableBool* Tuesday() { return &m_tuesday; }
    const BindableBool* Tuesday() const { return &m_tuesday; }

    /// Weekday flag of type 4.
    BindableBool* Wednesday() { return &m_wednesday; }
    const BindableBool* Wednesday() const { return &m_wednesday; }

    /// Weekday flag of type 4.
    BindableBool* Thursday() { return &m_thursday; }
    const BindableBool* Thursday() const { return &m_thursday; }

    /// Weekday flag of type 4.
    BindableBool* Friday() { return &m_friday; }
    const BindableBool* Friday() const { return &m_friday; }

    /// Weekday flag of type 4.
    BindableBool* Saturday() { return &m_saturday; }
    const BindableBool* Saturday() const { return &m_saturday; }

    /// Weekday flag of type 4.
    BindableBool* Sunday() { return &m_sunday; }
    const BindableBool* Sunday() const { return &m_sunday; }

private:
    BindableDateTime m_lastUpdate;
    BindableInteger m_shedulerType;
    BindableInteger m_periodValue;
    BindableBool m_useTime;
    BindableTime m_time;
    BindableBool m_monday;
    BindableBool m_tuesday;
    BindableBool m_wednesday;
    BindableBool m_thursday;
    BindableBool m_friday;
    BindableBool m_saturday;
    BindableBool m_sunday;
};

Q_DECLARE_METATYPE(const ShedulerSettings*)
