// The eleven settings groups: their properties (the persisted keys), construction, WRITE functions,
// the UpdatesFolder rule and the product properties of ComponentSettings.
#include "common/argumentexception.h"
#include "settings/additionalsettings.h"
#include "settings/agreementsettings.h"
#include "settings/componentsettings.h"
#include "settings/connectionsettings.h"
#include "settings/directoriessettings.h"
#include "settings/downloadingsettings.h"
#include "settings/objectproperties.h"
#include "settings/reportsettings.h"
#include "settings/sdksettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/shedulersettings.h"
#include "settings/updatessourcesettings.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Checks the settings groups against a hand-written table of their meta-object properties, then
// exercises the value objects behind those properties. The table test builds a group by class name
// through buildGroup, compares it row by row, and takes the value expected of a fresh group from
// emptyValueOf. The later tests construct groups directly: they write through properties and
// setters, watch valueChanged on the value objects, and follow the folder suffix that
// DirectoriesSettings derives from the ConfigVersion of its AdditionalSettings. The last test
// covers the dynamic properties of ComponentSettings. The tests share nothing but the constant
// table.
struct PropertyRow {
    const char* name;
    const char* type;
    // Compared with QMetaProperty::isWritable(), so false stands for a property declared without a
    // WRITE function. Its value object can still be changed through the pointer that the getter
    // gives.
    bool writable;
};

struct GroupRow {
    const char* className;
    std::vector<PropertyRow> properties;
};

// The rows of a group must keep the order of its property declarations, because the test matches
// them by index: row i against meta property i + 1, with index 0 taken by objectName.
// PortProxyServer is row 6 of ConnectionSettings and so meta property 7. Names are compared letter
// by letter, so spellings such as NumDayLifeLOgFileValue have to match the class exactly.
const std::vector<GroupRow> groupTable = {
    {"ConnectionSettings",
     {
         {"TimeoutConnection", "BindableInteger*", true},
         {"UsePassiveFtpMode", "BindableBool*", true},
         {"UseProxyServer", "BindableBool*", true},
         {"AutomaticallyDetectProxyServerSettings", "BindableBool*", true},
         {"UseSpecifiedProxyServerSettings", "BindableBool*", false},
         {"AddressProxyServer", "BindableString*", false},
         {"PortProxyServer", "BindableInteger*", true},
         {"UseAuthenticationProxyServer", "BindableBool*", false},
         {"ByPassProxyServer", "BindableBool*", true},
         {"DownloadPatches", "BindableBool*", true},
         {"RetranslateDiffs", "BindableBool*", true},
     }},
    {"SensitiveConnectionSettings",
     {
         {"UserNameProxyServer", "BindableString*", false},
         {"PasswordProxyServer", "BindableString*", false},
     }},
    {"AdditionalSettings",
     {
         {"CreateCrashDumpFile", "BindableBool*", true},
         {"TurnTrace", "BindableBool*", true},
         {"AddIconToTray", "BindableBool*", true},
         {"MinimizeProgramUponTermination", "BindableBool*", true},
         {"AnimateIcon", "BindableBool*", true},
         {"ReturnCodeDesc", "BindableString*", false},
         {"ConfigVersion", "BindableString*", false},
     }},
    {"DirectoriesSettings",
     {
         {"MoveToCurrentFolder", "BindableBool*", true},
         {"MoveToCustomFolder", "BindableBool*", true},
         {"UpdatesFolder", "BindableString*", true},
         {"TempFolder", "BindableString*", false},
         {"ClearTempFolder", "BindableBool*", true},
     }},
    {"UpdatesSourceSettings",
     {
         {"SourceCustomPath", "BindableString*", false},
         {"SourceCustom", "BindableBool*", false},
         {"SourceTlabServer", "BindableBool*", true},
     }},
    {"ReportSettings",
     {
         {"SaveReportsToFile", "BindableBool*", true},
         {"AppendToPreviousFile", "BindableBool*", true},
         {"SizeLogFileValue", "BindableString*", true},
         {"ReportFileName", "BindableString*", true},
         {"DeleteIfSize", "BindableBool*", true},
         {"DeleteIfNumDay", "BindableBool*", false},
         {"NoChangeLogFile", "BindableBool*", false},
         {"NumDayLifeLOgFileValue", "BindableInteger*", true},
     }},
    {"ComponentSettings",
     {
         {"ApplicationsOs", "BindableInteger*", true},
     }},
    {"ShedulerSettings",
     {
         {"LastUpdate", "BindableDateTime*", false},
         {"ShedulerType", "BindableInteger*", false},
         {"PeriodValue", "BindableInteger*", true},
         {"UseTime", "BindableBool*", true},
         {"Time", "BindableTime*", false},
         {"Monday", "BindableBool*", true},
         {"Tuesday", "BindableBool*", false},
         {"Wednesday", "BindableBool*", false},
         {"Thursday", "BindableBool*", false},
         {"Friday", "BindableBool*", false},
         {"Saturday", "BindableBool*", false},
         {"Sunday", "BindableBool*", false},
     }},
    {"SdkSettings",
     {
         {"PrimaryIndexFileName", "BindableString*", true},
         {"PrimaryIndexRelativeUrlPath", "BindableString*", true},
     }},
    {"DownloadingSettings",
     {
         {"DownloadLocalizations", "BindableString*", false},
     }},
    {"AgreementSettings",
     {
         {"AgreedWithOrv", "BindableBool*", true},
     }},
};

// Builds a group the way the container does: through its invokable constructor. AdditionalSettings
// declares none and is built directly; DirectoriesSettings is given an AdditionalSettings.
std::unique_ptr<QObject> buildGroup(const char* className, AdditionalSettings* additional) {
    if (qstrcmp(className, "AdditionalSettings") == 0)
        return std::make_unique<AdditionalSettings>();
    // A new group needs an entry here as well as in groupTable. With the table row alone the
    // lookup finds nothing and the caller's ASSERT_TRUE fails.
    const QMetaObject* metas[] = {
        &ConnectionSettings::staticMetaObject,    &SensitiveConnectionSettings::staticMetaObject,
        &UpdatesSourceSettings::staticMetaObject, &ReportSettings::staticMetaObject,
        &ComponentSettings::staticMetaObject,     &ShedulerSettings::staticMetaObject,
        &SdkSettings::staticMetaObject,           &DownloadingSettings::staticMetaObject,
        &AgreementSettings::staticMetaObject};
    // newInstance picks the constructor by the name of the argument type, so the type in Q_ARG has
    // to match the declared signature. The pointer must not be null, because the constructor
    // throws ArgumentException for that.
    if (qstrcmp(className, "DirectoriesSettings") == 0)
        return std::unique_ptr<QObject>(
            DirectoriesSettings::staticMetaObject.newInstance(Q_ARG(AdditionalSettings*, additional)));
    for (const QMetaObject* meta : metas) {
        // newInstance gives a heap object without a parent, so the unique_ptr is its sole owner.
        if (qstrcmp(meta->className(), className) == 0)
            return std::unique_ptr<QObject>(meta->newInstance());
    }
    return nullptr;
}

// Gives the variant that a fresh value object of the named pointer type must hold. The type of the
// variant counts as well as its value, since the table test compares both. Names that match no
// branch fall through to a null QDateTime, which is right for BindableDateTime* alone, so a new
// kind of value object needs a branch of its own.
QVariant emptyValueOf(const QString& type) {
    if (type == "BindableBool*")
        return QVariant(false);
    if (type == "BindableInteger*")
        return QVariant(0);
    if (type == "BindableString*")
        return QVariant(QString());
    if (type == "BindableTime*")
        return QVariant(QTime());
    return QVariant(QDateTime());
}

TEST(SettingsGroups, PropertiesKeysTypesAndWritabilityAsDeclared) {
    // Declared outside the loop so that it outlives the groups: DirectoriesSettings keeps using it
    // after construction to learn the ConfigVersion.
    AdditionalSettings additional;
    for (const GroupRow& row : groupTable) {
        SCOPED_TRACE(row.className);
        std::unique_ptr<QObject> group = buildGroup(row.className, &additional);
        ASSERT_TRUE(group) << "no invokable constructor";
        const QMetaObject* meta = group->metaObject();
        EXPECT_STREQ(meta->className(), row.className);
        EXPECT_STREQ(meta->superClass()->className(), "ISettings");
        // The extra one is objectName, inherited from QObject: AgreementSettings has one row and
        // must report two properties. A property added to a class but not to the table fails here,
        // and so would one added to ISettings. The assertion is fatal because the loop below
        // indexes by row.
        ASSERT_EQ(meta->propertyCount(), int(row.properties.size()) + 1);
        EXPECT_STREQ(meta->property(0).name(), "objectName");
        for (size_t i = 0; i < row.properties.size(); ++i) {
            const PropertyRow& expected = row.properties[i];
            const QMetaProperty property = meta->property(int(i) + 1);
            SCOPED_TRACE(expected.name);
            EXPECT_STREQ(property.name(), expected.name);
            EXPECT_STREQ(property.typeName(), expected.type);
            EXPECT_EQ(property.isWritable(), expected.writable);
            EXPECT_TRUE(property.isDesignable() && property.isScriptable() && property.isStored());
            // Changes are announced by the value object's own valueChanged signal, so the property
            // of the group names no notify signal.
            EXPECT_FALSE(property.hasNotifySignal());
            BindableObject* value = findBindableObject(group->property(expected.name));
            // Fatal, because the lines below dereference the pointer.
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->typeName(), QString(expected.type));
            EXPECT_EQ(value->variant(), emptyValueOf(expected.type));
            // Variant equality may convert between numeric types, so QVariant(0) can equal
            // QVariant(false). Comparing the type ids tells an integer zero from a boolean false.
            EXPECT_EQ(value->variant().userType(), emptyValueOf(expected.type).userType());
        }
        // The pointer type, such as ReportSettings*, must be registered under its name in the
        // meta-type system.
        EXPECT_NE(QMetaType::type(QByteArray(row.className) + '*'), int(QMetaType::UnknownType));
    }
}

// constructorCount() covers invokable constructors only, so zero does not keep C++ code from
// building the class; it is why buildGroup has a separate branch for it. The single signature of
// DirectoriesSettings is the one that Q_ARG in buildGroup has to match.
TEST(SettingsGroups, AdditionalSettingsHasNoInvokableConstructor) {
    EXPECT_EQ(AdditionalSettings::staticMetaObject.constructorCount(), 0);
    EXPECT_EQ(DirectoriesSettings::staticMetaObject.constructorCount(), 1);
    EXPECT_EQ(QByteArray(DirectoriesSettings::staticMetaObject.constructor(0).methodSignature()),
              "DirectoriesSettings(AdditionalSettings*)");
}

// The exception carries the bare parameter name as its text, so the whole string is compared.
TEST(SettingsGroups, DirectoriesSettingsRefusesANullAdditionalSettings) {
    try {
        DirectoriesSettings settings(nullptr);
        FAIL() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "additionalSettings");
    }
}

TEST(SettingsGroups, WriteFunctionCopiesTheValueAndAlwaysNotifies) {
    ConnectionSettings settings;
    // The spy sits on the group's own value object, fetched before any write. Had a write replaced
    // that object, the count below would miss it.
    QSignalSpy spy(settings.PortProxyServer(), SIGNAL(valueChanged(int)));
    BindableInteger port;
    port.setValue(3128);

    EXPECT_TRUE(settings.setProperty("PortProxyServer", QVariant::fromValue(&port)));
    EXPECT_EQ(settings.PortProxyServer()->value(), 3128);
    // The port already holds 3128 from the setProperty call above, yet this second write must
    // still emit. That makes the expected count 2 rather than 1.
    settings.setPortProxyServer(&port);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0), QVariant(3128));
    // The group keeps its own value object.
    EXPECT_NE(settings.PortProxyServer(), &port);
}

TEST(SettingsGroups, ReadOnlyPropertiesCannotBeSetThroughTheProperty) {
    ConnectionSettings settings;
    BindableString address;
    address.setValue(QString("proxy.local"));
    EXPECT_FALSE(settings.setProperty("AddressProxyServer", QVariant::fromValue(&address)));
    EXPECT_EQ(settings.AddressProxyServer()->value(), QString());
    // A value of another kind does not reach a writable property either.
    BindableString text;
    // PortProxyServer has a WRITE function, so the refusal comes from the type: a BindableString*
    // variant does not convert to BindableInteger*.
    EXPECT_FALSE(settings.setProperty("PortProxyServer", QVariant::fromValue(&text)));
}

TEST(SettingsGroups, WritingFalseStoresFalse) {
    AgreementSettings settings;
    // Starts from true, because a fresh group already holds false and storing false would then
    // show nothing.
    settings.AgreedWithOrv()->setValue(true);
    BindableBool no;
    settings.setAgreedWithOrv(&no);
    EXPECT_FALSE(settings.AgreedWithOrv()->value());
    settings.setAgreedWithOrv(nullptr); // ignored
    EXPECT_FALSE(settings.AgreedWithOrv()->value());
}

struct FolderCase {
    const char* folder;
    const char* configVersion;
    const char* expected;
    // Emissions of valueChanged over both reads: 1 where the suffix is added, 0 where the folder
    // stays as it was.
    int notifications;
};

TEST(SettingsGroups, UpdatesFolderGainsTheSuffixBeforeVersion32) {
    // Versions compare by their numeric parts, not as text: 3.10 counts as later than 3.2 and
    // leaves the folder alone, while 3 counts as earlier. An empty or unparsable version is
    // treated as old. The suffix test is case-sensitive, so a folder ending in "updates" still
    // gains "/Updates", and it accepts a backslash before the name. An empty folder stays empty.
    const FolderCase cases[] = {
        {"/srv/mirror", "", "/srv/mirror/Updates", 1},
        {"/srv/mirror", "3.1", "/srv/mirror/Updates", 1},
        {"/srv/mirror", "3", "/srv/mirror/Updates", 1},
        {"/srv/mirror", "not a version", "/srv/mirror/Updates", 1},
        {"/srv/mirror", "3.2", "/srv/mirror", 0},
        {"/srv/mirror", "3.10", "/srv/mirror", 0},
        {"/srv/mirror", "4", "/srv/mirror", 0},
        {"", "", "", 0},
        {"/srv/mirror/Updates", "", "/srv/mirror/Updates", 0},
        {"/srv/mirror/updates", "", "/srv/mirror/updates/Updates", 1},
        {"D:\\Mirror\\Updates", "", "D:\\Mirror\\Updates", 0},
        {"D:\\Mirror", "", "D:\\Mirror/Updates", 1},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " @ " + c.configVersion);
        AdditionalSettings additional;
        DirectoriesSettings directories(&additional);
        // Reach the member while a version without the rule is set, then switch to the case's version.
        additional.ConfigVersion()->setValue(QString("9"));
        BindableString* folder = directories.UpdatesFolder();
        folder->storeValue(QString(c.folder));
        // Created after the folder is stored, so that storing it is not counted.
        QSignalSpy spy(folder, SIGNAL(valueChanged(QString)));
        additional.ConfigVersion()->setValue(QString(c.configVersion));

        EXPECT_EQ(directories.property("UpdatesFolder").value<BindableString*>()->value(), c.expected);
        // A second read changes nothing more.
        const DirectoriesSettings& constView = directories;
        // The stored value now ends in the suffix, so reading it again must neither append a
        // second one nor emit again.
        EXPECT_EQ(constView.UpdatesFolder()->value(), c.expected);
        EXPECT_EQ(spy.count(), c.notifications);
    }
}

TEST(ComponentSettings, ProductPropertiesFollowTheEntriesAndAreClearedWithThem) {
    ComponentSettings settings;
    for (const char* name : {"A", "B"}) {
        auto entry = QSharedPointer<ComponentEntry>::create();
        entry->name = name;
        entry->group = "G";
        entry->page = "P";
        settings.components().append(entry);
        // The name is not a declared property, so setProperty creates a dynamic one. It holds a
        // raw pointer into the entry, which is why clearing the entries has to remove these
        // properties too; otherwise they would point at destroyed objects.
        settings.setProperty(name, QVariant::fromValue(&entry->selected));
    }
    // A second owner of entry A, taken before the clearing so that the entry can be examined
    // afterwards.
    QSharedPointer<ComponentEntry> kept = settings.components().first();
    // Declared properties come first, then the dynamic ones in the order in which they were added.
    EXPECT_EQ(objectPropertyNames(&settings), QList<QString>({"objectName", "ApplicationsOs", "A", "B"}));
    EXPECT_EQ(findBindableObject(settings.property("B")), &settings.components().at(1)->selected);

    settings.clearComponents();

    EXPECT_TRUE(settings.components().isEmpty());
    EXPECT_TRUE(settings.dynamicPropertyNames().isEmpty());
    EXPECT_EQ(kept->name, "A"); // an entry lives on with its last holder
}

} // namespace
