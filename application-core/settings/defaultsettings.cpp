/*
 * Fills the default groups by property name, going through Qt's property system rather than
 * calling the setters directly. The constructor first registers the pointer types, then runs
 * initialize(), which sends each factory value through setFactoryValue in a short-lived observable
 * object. Kind must match the property's declared type, and the name must match exactly, because
 * both are checked only at run time.
 */
#include "settings/defaultsettings.h"

namespace {

// Hands a temporary value holding the factory value to the group's WRITE function, which copies it and
// notifies. Properties without a WRITE function cannot be set this way, so only writable ones are listed.
template <typename Kind, typename Value>
void setFactoryValue(QObject& group, const char* name, const Value& value) {
    // The object dies when this function returns, so the WRITE function must take its value and
    // not its address.
    Kind temporary;
    temporary.storeValue(QVariant::fromValue(value));
    // The call stands outside the assertion because Q_ASSERT_X vanishes in release builds. It
    // returns false for a read-only property, a wrong Kind or an undeclared name; an undeclared
    // name would also leave the pointer behind as a dynamic property.
    const bool written = group.setProperty(name, QVariant::fromValue(&temporary));
    Q_ASSERT_X(written, "DefaultSettings", name);
    Q_UNUSED(written);
}

// The group constructors register pointers to non-const, which are different types to Qt; these
// const ones are the property types of DefaultSettings.
void registerGroupPointerTypes() {
    qRegisterMetaType<const ConnectionSettings*>();
    qRegisterMetaType<const SensitiveConnectionSettings*>();
    qRegisterMetaType<const AdditionalSettings*>();
    qRegisterMetaType<const DirectoriesSettings*>();
    qRegisterMetaType<const ReportSettings*>();
    qRegisterMetaType<const SdkSettings*>();
    qRegisterMetaType<const UpdatesSourceSettings*>();
    qRegisterMetaType<const ComponentSettings*>();
    qRegisterMetaType<const ShedulerSettings*>();
}

} // namespace

DefaultSettings::DefaultSettings()
    : m_directories(&m_additional) {
    qRegisterMetaType<DefaultSettings*>();
    registerGroupPointerTypes();
    initialize();
}

// A second call writes the listed values again and leaves every unlisted property as it is.
void DefaultSettings::initialize() {
    setFactoryValue<BindableInteger>(m_sheduler, "PeriodValue", 1);
    setFactoryValue<BindableBool>(m_sheduler, "UseTime", true);
    setFactoryValue<BindableBool>(m_sheduler, "Monday", true);

    setFactoryValue<BindableInteger>(m_component, "ApplicationsOs", 1);

    setFactoryValue<BindableBool>(m_updatesSource, "SourceTlabServer", true);

    // The port is preset although UseProxyServer is false, so switching the proxy on finds 8080
    // already there.
    setFactoryValue<BindableInteger>(m_connection, "PortProxyServer", 8080);
    setFactoryValue<BindableInteger>(m_connection, "TimeoutConnection", 60);
    setFactoryValue<BindableBool>(m_connection, "UsePassiveFtpMode", true);
    setFactoryValue<BindableBool>(m_connection, "UseProxyServer", false);
    setFactoryValue<BindableBool>(m_connection, "ByPassProxyServer", true);
    setFactoryValue<BindableBool>(m_connection, "AutomaticallyDetectProxyServerSettings", false);
    setFactoryValue<BindableBool>(m_connection, "DownloadPatches", true);
    setFactoryValue<BindableBool>(m_connection, "RetranslateDiffs", true);

    setFactoryValue<BindableBool>(m_additional, "CreateCrashDumpFile", true);
    setFactoryValue<BindableBool>(m_additional, "TurnTrace", false);
    setFactoryValue<BindableBool>(m_additional, "AddIconToTray", true);
    setFactoryValue<BindableBool>(m_additional, "MinimizeProgramUponTermination", true);
    setFactoryValue<BindableBool>(m_additional, "AnimateIcon", true);

    setFactoryValue<BindableBool>(m_report, "DeleteIfSize", true);
    setFactoryValue<BindableBool>(m_report, "SaveReportsToFile", true);
    setFactoryValue<BindableBool>(m_report, "AppendToPreviousFile", true);
    setFactoryValue<BindableInteger>(m_report, "NumDayLifeLOgFileValue", 7);
    setFactoryValue<BindableString>(m_report, "ReportFileName", QStringLiteral("report.txt"));
    // The number is 1024 times 1024, passed as text because the property holds a BindableString; a
    // BindableInteger would be refused.
    setFactoryValue<BindableString>(m_report, "SizeLogFileValue", QStringLiteral("1048576"));

    // UpdatesFolder is writable but gets no factory value. It stays empty, and its READ function
    // adds the "/Updates" suffix only to a non-empty folder.
    setFactoryValue<BindableBool>(m_directories, "MoveToCustomFolder", false);
    setFactoryValue<BindableBool>(m_directories, "ClearTempFolder", true);
    setFactoryValue<BindableBool>(m_directories, "MoveToCurrentFolder", true);

    setFactoryValue<BindableString>(m_sdk, "PrimaryIndexFileName", QStringLiteral("u0607g.xml"));
    setFactoryValue<BindableString>(m_sdk, "PrimaryIndexRelativeUrlPath", QStringLiteral("index"));
}
