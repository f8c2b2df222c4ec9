// The factory defaults: every value of the nine default groups.
#include "settings/defaultsettings.h"
#include "settings/objectproperties.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

// One expected property value. The group text has to equal the class name that groupsOf() uses as
// a key, and the property text is the name handed to QObject::property().
struct DefaultRow {
    const char* group;
    const char* property;
    // The type counts as well as the content. SizeLogFileValue is the text "1048576" while
    // NumDayLifeLOgFileValue is the number 7, and an empty QTime is not interchangeable with an
    // empty QString.
    QVariant value;
};

// Every property of every default group; properties without a WRITE function keep the empty value.
const std::vector<DefaultRow> defaultTable = {
    {"ShedulerSettings", "LastUpdate", QVariant(QDateTime())},
    {"ShedulerSettings", "ShedulerType", QVariant(0)},
    {"ShedulerSettings", "PeriodValue", QVariant(1)},
    {"ShedulerSettings", "UseTime", QVariant(true)},
    {"ShedulerSettings", "Time", QVariant(QTime())},
    {"ShedulerSettings", "Monday", QVariant(true)},
    {"ShedulerSettings", "Tuesday", QVariant(false)},
    {"ShedulerSettings", "Wednesday", QVariant(false)},
    {"ShedulerSettings", "Thursday", QVariant(false)},
    {"ShedulerSettings", "Friday", QVariant(false)},
    {"ShedulerSettings", "Saturday", QVariant(false)},
    {"ShedulerSettings", "Sunday", QVariant(false)},
    {"ComponentSettings", "ApplicationsOs", QVariant(1)},
    {"UpdatesSourceSettings", "SourceCustomPath", QVariant(QString())},
    {"UpdatesSourceSettings", "SourceCustom", QVariant(false)},
    {"UpdatesSourceSettings", "SourceTlabServer", QVariant(true)},
    {"ConnectionSettings", "TimeoutConnection", QVariant(60)},
    {"ConnectionSettings", "UsePassiveFtpMode", QVariant(true)},
    {"ConnectionSettings", "UseProxyServer", QVariant(false)},
    {"ConnectionSettings", "AutomaticallyDetectProxyServerSettings", QVariant(false)},
    {"ConnectionSettings", "UseSpecifiedProxyServerSettings", QVariant(false)},
    {"ConnectionSettings", "AddressProxyServer", QVariant(QString())},
    {"ConnectionSettings", "PortProxyServer", QVariant(8080)},
    {"ConnectionSettings", "UseAuthenticationProxyServer", QVariant(false)},
    {"ConnectionSettings", "ByPassProxyServer", QVariant(true)},
    {"ConnectionSettings", "DownloadPatches", QVariant(true)},
    {"ConnectionSettings", "RetranslateDiffs", QVariant(true)},
    {"AdditionalSettings", "CreateCrashDumpFile", QVariant(true)},
    {"AdditionalSettings", "TurnTrace", QVariant(false)},
    {"AdditionalSettings", "AddIconToTray", QVariant(true)},
    {"AdditionalSettings", "MinimizeProgramUponTermination", QVariant(true)},
    {"AdditionalSettings", "AnimateIcon", QVariant(true)},
    {"AdditionalSettings", "ReturnCodeDesc", QVariant(QString())},
    {"AdditionalSettings", "ConfigVersion", QVariant(QString())},
    {"ReportSettings", "SaveReportsToFile", QVariant(true)},
    {"ReportSettings", "AppendToPreviousFile", QVariant(true)},
    {"ReportSettings", "SizeLogFileValue", QVariant(QString("1048576"))},
    {"ReportSettings", "ReportFileName", QVariant(QString("report.txt"))},
    {"ReportSettings", "DeleteIfSize", QVariant(true)},
    {"ReportSettings", "DeleteIfNumDay", QVariant(false)},
    {"ReportSettings", "NoChangeLogFile", QVariant(false)},
    {"ReportSettings", "NumDayLifeLOgFileValue", QVariant(7)},
    {"DirectoriesSettings", "MoveToCurrentFolder", QVariant(true)},
    {"DirectoriesSettings", "MoveToCustomFolder", QVariant(false)},
    {"DirectoriesSettings", "UpdatesFolder", QVariant(QString())},
    {"DirectoriesSettings", "TempFolder", QVariant(QString())},
    {"DirectoriesSettings", "ClearTempFolder", QVariant(true)},
    {"SdkSettings", "PrimaryIndexFileName", QVariant(QString("u0607g.xml"))},
    {"SdkSettings", "PrimaryIndexRelativeUrlPath", QVariant(QString("index"))},
    {"SensitiveConnectionSettings", "UserNameProxyServer", QVariant(QString())},
    {"SensitiveConnectionSettings", "PasswordProxyServer", QVariant(QString())},
};

// Collects the groups from their getters and files each under its class name, so that a table row
// can find its group by text. The map borrows the pointers and owns nothing, so the
// DefaultSettings passed in has to stay alive while the map is used.
std::map<QString, const QObject*> groupsOf(const DefaultSettings& defaults) {
    // The getters return different classes; holding them as const QObject* lets one loop read them
    // through the meta-object. A new default group needs an entry here, rows in the table and a
    // higher group count in the test below.
    const QObject* groups[] = {defaults.defaultShedulerSettings(),
                               defaults.defaultConnectionSettings(),
                               defaults.defaultSensitiveConnectionSettings(),
                               defaults.defaultAdditionalSettings(),
                               defaults.defaultDirectoriesSettings(),
                               defaults.defaultReportSettings(),
                               defaults.defaultSdkSettings(),
                               defaults.defaultUpdatesSourceSettings(),
                               defaults.defaultComponentSettings()};
    std::map<QString, const QObject*> byName;
    // Two groups of the same class would share a key and the later one would replace the earlier,
    // which shows up as a map smaller than the list.
    for (const QObject* group : groups)
        byName[group->metaObject()->className()] = group;
    return byName;
}

// Checks in two directions: each row must match a live property, and the number of live properties
// must match the number of rows. A property added to a group without a row here therefore fails
// the test too.
TEST(DefaultSettings, EveryPropertyHoldsItsFactoryValue) {
    DefaultSettings defaults;
    const std::map<QString, const QObject*> groups = groupsOf(defaults);
    // Nine getters must give nine distinct class names.
    ASSERT_EQ(groups.size(), 9u);
    for (const DefaultRow& row : defaultTable) {
        // Puts the row into any failure message, for example "ReportSettings/ReportFileName", as
        // the assertions in the loop look the same for each row.
        SCOPED_TRACE(std::string(row.group) + "/" + row.property);
        // at() throws for a group name that is not in the map, so a misspelt group ends the test
        // instead of adding an empty entry.
        const QObject* group = groups.at(row.group);
        const BindableObject* value = findBindableObject(group->property(row.property));
        // A fatal check, because the next lines dereference the pointer.
        ASSERT_NE(value, nullptr);
        // Compared separately because QVariant's == in Qt 5 can convert between types: the text
        // "7" and the number 7 may count as equal, and a property that changed its type would pass
        // on the value check alone.
        EXPECT_EQ(value->variant().userType(), row.value.userType());
        EXPECT_EQ(value->variant(), row.value);
    }
    // The table covers every property of every group; the component group has no product properties.
    int listed = 0;
    // propertyCount() includes the inherited objectName, hence the minus 1 for each group. Dynamic
    // properties are not part of the meta-object and are added by name. ComponentSettings has one
    // row, and it counts 1 either way: 2 - 1 + 0 if declared, 1 - 1 + 1 if dynamic.
    for (const auto& group : groups)
        listed +=
            group.second->metaObject()->propertyCount() - 1 + group.second->dynamicPropertyNames().size();
    // As each row was found above, equal totals mean that no property is missing from the table,
    // provided that no row is listed twice.
    EXPECT_EQ(listed, int(defaultTable.size()));
}

// Compares addresses, not contents, so a property that handed out a copy of a group would fail
// even with equal values.
TEST(DefaultSettings, QtPropertiesGiveTheMemberGroups) {
    DefaultSettings defaults;
    // value<T>() gives a null pointer when the variant cannot supply that pointer type, so this
    // also checks the type the property is declared with.
    EXPECT_EQ(defaults.property("DefaultReportSettings").value<const ReportSettings*>(),
              defaults.defaultReportSettings());
    EXPECT_EQ(defaults.property("DefaultDirectoriesSettings").value<const DirectoriesSettings*>(),
              defaults.defaultDirectoriesSettings());
    EXPECT_EQ(defaults.property("DefaultShedulerSettings").value<const ShedulerSettings*>(),
              defaults.defaultShedulerSettings());
    // Without write access, setProperty() cannot swap the group for another object.
    EXPECT_FALSE(defaults.metaObject()
                     ->property(defaults.metaObject()->indexOfProperty("DefaultSdkSettings"))
                     .isWritable());
    // newInstance() reaches only constructors marked Q_INVOKABLE and returns null when none fits.
    // The caller owns the new object.
    std::unique_ptr<QObject> built(DefaultSettings::staticMetaObject.newInstance());
    ASSERT_TRUE(built);
    // No initialize() call comes before this, so the constructor itself must have filled in the
    // values.
    EXPECT_EQ(
        qobject_cast<IDefaultSettings*>(built.get())->defaultSdkSettings()->PrimaryIndexFileName()->value(),
        "u0607g.xml");
}

// The constructor has already set the defaults once. The spies are attached after that, so they
// count just the signals of the second run.
TEST(DefaultSettings, InitializeAgainStoresTheSameValuesAndNotifiesAgain) {
    DefaultSettings defaults;
    // The pointers are taken before initialize() and read after it, so a second run has to update
    // the existing value objects and not replace them.
    const BindableInteger* port = defaults.defaultConnectionSettings()->PortProxyServer();
    const BindableString* address = defaults.defaultConnectionSettings()->AddressProxyServer();
    QSignalSpy portSpy(port, SIGNAL(valueChanged(int)));
    QSignalSpy addressSpy(address, SIGNAL(valueChanged(QString)));

    defaults.initialize();

    // The port goes from 8080 to 8080 and still signals once: storing an equal value counts as a
    // notification.
    EXPECT_EQ(portSpy.count(), 1);
    EXPECT_EQ(port->value(), 8080);
    EXPECT_EQ(addressSpy.count(), 0); // not writable, never set
}

} // namespace
