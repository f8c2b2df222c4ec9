/*
 * Answers agreement queries from text values in an INI file, which is opened anew for each access,
 * so that the file and not the object carries state from one process to the next. The typed
 * setters and getters only pick an operation name and a key and pass them to set, get or getTime.
 * These first compare the name with the failing operation, so a setter that fails leaves neither a
 * note nor a stored value. The locator hands out the same object to callers that ask by interface.
 */
#include "fakeagreements.h"

#include "runrecord.h"

#include "platform/file_time.h"

#include <QSettings>

FakeAgreements::FakeAgreements(QString stateFile, QString failing, RunRecord* record)
    : m_stateFile(std::move(stateFile))
    , m_failing(std::move(failing))
    , m_record(record) {}

oru::ResultCode FakeAgreements::QueryInterface(oru::iid_t iid, void** out) {
    // An iid of 0 is answered like the interface's own. The caller gets a counted reference, but
    // Release only lowers the count and deletes nothing, so the object's lifetime rests with its
    // owner.
    if (iid != IReplivoAgreements::IID && iid != 0)
        return oru::codes::interface_not_supported;
    AddRef();
    *out = static_cast<IReplivoAgreements*>(this);
    return 0;
}

oru::ResultCode FakeAgreements::set(const char* operation, const QString& key, const QString& value) {
    if (m_failing == QLatin1String(operation))
        return oru::codes::access_denied;
    // The note is made even without a state file; SetEula(true) gives "agreements SetEula true".
    m_record->note(QStringLiteral("agreements %1 %2").arg(QLatin1String(operation), value));
    if (!m_stateFile.isEmpty()) {
        // QSettings writes its changes when it is destroyed at the end of this block, so the next
        // access already finds the value in the file.
        QSettings state(m_stateFile, QSettings::IniFormat);
        state.setValue(key, value);
    }
    return 0;
}

// A missing key reads as false, as does any text other than "true". On failure the caller's value
// is left untouched, and reads are not noted.
oru::ResultCode FakeAgreements::get(const char* operation, const QString& key, bool* value) const {
    if (m_failing == QLatin1String(operation))
        return oru::codes::access_denied;
    *value = !m_stateFile.isEmpty() &&
             QSettings(m_stateFile, QSettings::IniFormat).value(key).toString() == QLatin1String("true");
    return 0;
}

oru::ResultCode FakeAgreements::getTime(const char* operation, const QString& key,
                                        std::uint64_t* value) const {
    if (m_failing == QLatin1String(operation))
        return oru::codes::access_denied;
    *value =
        m_stateFile.isEmpty() ? 0 : QSettings(m_stateFile, QSettings::IniFormat).value(key).toULongLong();
    return 0;
}

namespace {

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A time is noted as "now" when it lies within a minute before the current time, so tests can check it.
QString timeText(std::uint64_t time) {
    const std::uint64_t now = platform::system_time_as_file_time();
    // The limit is exclusive: a time 59 seconds old is noted as "now", one exactly 60 seconds old
    // as its number.
    const std::uint64_t minute = 60 * platform::file_time_ticks_per_second;
    return time <= now && now - time < minute ? QStringLiteral("now") : QString::number(time);
}

} // namespace

oru::ResultCode FakeAgreements::SetEula(bool accepted) {
    return set("SetEula", QStringLiteral("Eula"), boolText(accepted));
}
oru::ResultCode FakeAgreements::GetEula(bool* accepted) {
    return get("GetEula", QStringLiteral("Eula"), accepted);
}
oru::ResultCode FakeAgreements::SetEulaAcceptanceTime(const std::uint64_t& time) {
    return set("SetEulaAcceptanceTime", QStringLiteral("EulaTime"), timeText(time));
}
oru::ResultCode FakeAgreements::GetEulaAcceptanceTime(std::uint64_t* time) {
    return getTime("GetEulaAcceptanceTime", QStringLiteral("EulaTime"), time);
}
oru::ResultCode FakeAgreements::SetPrivacyPolicy(bool accepted) {
    return set("SetPrivacyPolicy", QStringLiteral("PrivacyPolicy"), boolText(accepted));
}
oru::ResultCode FakeAgreements::GetPrivacyPolicy(bool* accepted) {
    return get("GetPrivacyPolicy", QStringLiteral("PrivacyPolicy"), accepted);
}
oru::ResultCode FakeAgreements::SetOrvWasSet(bool set) {
    // The parameter hides the method of the same name, hence "this->".
    return this->set("SetOrvWasSet", QStringLiteral("OrvWasSet"), boolText(set));
}
oru::ResultCode FakeAgreements::GetOrvWasSet(bool* set) {
    return get("GetOrvWasSet", QStringLiteral("OrvWasSet"), set);
}
oru::ResultCode FakeAgreements::SetOrvFactChangeTime(const std::uint64_t& time) {
    return set("SetOrvFactChangeTime", QStringLiteral("OrvTime"), timeText(time));
}
oru::ResultCode FakeAgreements::GetOrvFactChangeTime(std::uint64_t* time) {
    return getTime("GetOrvFactChangeTime", QStringLiteral("OrvTime"), time);
}
oru::ResultCode FakeAgreements::SetOrv(bool agreed) {
    return set("SetOrv", QStringLiteral("Orv"), boolText(agreed));
}
oru::ResultCode FakeAgreements::GetOrv(bool* agreed) {
    return get("GetOrv", QStringLiteral("Orv"), agreed);
}
oru::ResultCode FakeAgreements::SetAgreementManagerTaskStopTime(const std::uint64_t& time) {
    // This time is noted as its exact number, even when it is close to the current time.
    return set("SetAgreementManagerTaskStopTime", QStringLiteral("TaskStopTime"), QString::number(time));
}
oru::ResultCode FakeAgreements::GetAgreementManagerTaskStopTime(std::uint64_t* time) {
    return getTime("GetAgreementManagerTaskStopTime", QStringLiteral("TaskStopTime"), time);
}

oru::ResultCode AgreementsLocator::GetInterface(oru::iid_t iid, std::uint32_t, void** out) {
    // An unavailable record gives the same answer as an unknown interface, so the caller cannot
    // tell them apart.
    if (iid != IReplivoAgreements::IID || !available)
        return oru::codes::interface_not_supported;
    m_agreements->AddRef();
    *out = static_cast<IReplivoAgreements*>(m_agreements);
    return 0;
}
