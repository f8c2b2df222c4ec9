// The settings files: what "updater.ini" holds and how it is read back (every group, factory values for
// missing keys, product flags, case-sensitive keys, times), the modes of the files and the folder, and
// the protected credentials file "updater_s.ini" with its failure rules, over fake protection services.
#include "common/argumentexception.h"
#include "rtl/data_protection.h"
#include "rtl/exceptions.h"
#include "rtl/service_locator.h"
#include "rtl/text_codec.h"
#include "settings/additionalsettings.h"
#include "settings/agreementsettings.h"
#include "settings/bindableobject.h"
#include "settings/bindableobjecttranslators.h"
#include "settings/componentsettings.h"
#include "settings/configurationfilemanager.h"
#include "settings/connectionsettings.h"
#include "settings/defaultsettings.h"
#include "settings/directoriessettings.h"
#include "settings/downloadingsettings.h"
#include "settings/objectproperties.h"
#include "settings/protectedtext.h"
#include "settings/reportsettings.h"
#include "settings/sdksettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/settingsfile.h"
#include "settings/shedulersettings.h"
#include "settings/updaterconfigurationmodel.h"
#include "settings/updatessourcesettings.h"

#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <QtGlobal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {

// HOME points to a fresh temporary folder while this lives.
class TemporaryHome {
public:
    // The old HOME is read in the initialiser list, before the body overwrites it. Both members
    // are ready by then, so the folder exists when its path becomes the new HOME.
    TemporaryHome()
        : m_old(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(m_folder.path()));
    }
    // HOME goes back to its old value before the members are destroyed, so it no longer names the
    // folder when QTemporaryDir removes it.
    ~TemporaryHome() { qputenv("HOME", m_old); }
    QString path(const QString& name) const { return m_folder.path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_folder;
    QByteArray m_old;
};

// Gives the permission, set-id and sticky bits without the file type, so a regular file and a
// folder compare alike: 0100600 becomes 0600. The structure starts zeroed, so a path that does not
// exist gives 0 and fails a comparison with 0600 or 0700.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Supplies the reference-counting part of an interface with a constant count. The fakes are plain
// members of the fixture's locator, so Release must not delete anything, however often the code
// under test calls it.
template <class I>
class Counted : public I {
public:
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    // The output pointer is left untouched; a caller has to go by the result code.
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }
};

// Turns a pointer range into the vector type that the service interfaces return. The range is
// half-open, and an empty one gives an empty vector.
oru::types::vector_t<std::uint8_t> copyOf(const std::uint8_t* first, const std::uint8_t* last) {
    oru::types::vector_t<std::uint8_t> out;
    out.assign(first, last);
    return out;
}

// The codec passes the text through unchanged.
class FakeCodec : public Counted<oru::ITextCodec> {
public:
    oru::types::vector_t<std::uint8_t> Encode(const std::uint8_t* f, const std::uint8_t* l) override {
        return copyOf(f, l);
    }
    oru::ResultCode Reserved2() override { return 0; }
    oru::ResultCode Reserved3() override { return 0; }
    oru::types::vector_t<std::uint8_t> Decode(const std::uint8_t* f, const std::uint8_t* l) override {
        return copyOf(f, l);
    }
    oru::ResultCode Reserved5() override { return 0; }
    oru::ResultCode Reserved6() override { return 0; }
    oru::ResultCode Reserved7() override { return 0; }
    oru::ResultCode MakeProtectedString(const oru::types::vector_t<std::uint8_t>&,
                                        oru::ProtectedString*) override {
        return oru::codes::not_implemented;
    }
};

// Protection: 'P' and every byte xor 0x55; refuses what does not begin with 'P', or everything when told.
class FakeProtection : public Counted<oru::IDataProtection> {
public:
    // The result is one byte longer than the input: 0x41 0x42 becomes 'P' 0x14 0x17, and an empty
    // input becomes the marker alone. Equal input gives equal output, which the tests that compare
    // whole files depend on.
    oru::types::vector_t<std::uint8_t> Protect(const std::uint8_t* f, const std::uint8_t* l) override {
        if (fail)
            throw oru::ResultCodeException("fake", 1, oru::codes::access_denied);
        // Braces make a vector holding the one byte 'P'. Parentheses would take 'P' as a size and
        // give 80 zero bytes.
        std::vector<std::uint8_t> out{'P'};
        for (; f != l; ++f)
            out.push_back(*f ^ 0x55);
        return copyOf(out.data(), out.data() + out.size());
    }
    // Undoes Protect by dropping the marker and applying the same xor again. The empty range is
    // tested before the first byte is read, so an empty input is refused instead of dereferenced.
    oru::types::vector_t<std::uint8_t> Unprotect(const std::uint8_t* f, const std::uint8_t* l) override {
        if (fail || f == l || *f != 'P')
            throw oru::ResultCodeException("fake", 2, oru::codes::invalid_signature);
        std::vector<std::uint8_t> out;
        for (++f; f != l; ++f)
            out.push_back(*f ^ 0x55);
        return copyOf(out.data(), out.data() + out.size());
    }
    // Switches both directions at once. A test that sets it must clear it before it uses the
    // service to check what was stored.
    bool fail = false;
};

class FakeLocator : public Counted<oru::IServiceLocator> {
public:
    // Hands out pointers to its own members without counting a reference, so they are valid only
    // while the locator lives. The casts matter because the result passes through void**: the
    // address must be that of the exact interface the caller asked for. An unknown id leaves the
    // output unwritten.
    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t, void** out) override {
        if (iid == oru::ITextCodec::IID)
            *out = static_cast<oru::ITextCodec*>(&codec);
        else if (iid == oru::IDataProtection::IID)
            *out = static_cast<oru::IDataProtection*>(&protection);
        else
            return oru::codes::interface_not_supported;
        return 0;
    }
    FakeCodec codec;
    FakeProtection protection;
};

// The ten groups of the main file, in their order, and the model's accessor for each.
std::vector<QObject*> mainGroups(UpdaterConfigurationModel& m) {
    // Tests pair the groups of two models by index, so both lists must come from this function.
    // The credentials group is left out because it goes to the protected file. The pointers belong
    // to the model and must not outlive it.
    return {m.componentSettings(),     m.shedulerSettings(),    m.additionalSettings(),
            m.reportSettings(),        m.connectionSettings(),  m.directoriesSettings(),
            m.updatesSourceSettings(), m.downloadingSettings(), m.sdkSettings(),
            m.agreementSettings()};
}

// Gives null for a property that does not hold a bindable object, such as QObject's own
// objectName. The loops over property names use that null to skip what is not a setting.
BindableObject* bindable(QObject* group, const char* name) {
    return findBindableObject(group->property(name));
}

// A value of the same type that differs from the current one.
QVariant otherValue(const QVariant& current, const QString& name) {
    // The type of the current value picks the branch. Flipping a bool and adding 7 to an int
    // guarantee a change, so a value that was never saved or loaded cannot pass as a round trip.
    switch (current.userType()) {
    case QMetaType::Bool:
        return !current.toBool();
    case QMetaType::Int:
        return current.toInt() + 7;
    case QMetaType::QTime:
        // The 250 milliseconds show whether the file format keeps more than whole seconds.
        return QTime(13, 45, 10, 250);
    case QMetaType::QDateTime:
        return QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999), Qt::UTC);
    default:
        // The text contains a comma, semicolon, equals sign, quotes and a non-ASCII letter, all of
        // which an INI file has to quote or escape. The property name makes each text different,
        // so values that land under the wrong key are noticed.
        return QStringLiteral("v %1, ä;=\"x\"").arg(name);
    }
}

// Adds a product entry with its dynamic property to the group.
void addProduct(ComponentSettings* group, const QString& name, bool selected) {
    // The entry is shared because the group's list has to keep it alive: the dynamic property set
    // below holds only a raw pointer to its selected member.
    auto entry = QSharedPointer<ComponentEntry>::create();
    entry->name = name;
    entry->selected.setValue(selected);
    group->components().append(entry);
    // The product name becomes the property name, so the loops over property names, and the save
    // and load, find the flag like any declared setting.
    group->setProperty(name.toLatin1(), QVariant::fromValue(&entry->selected));
}

// Members are built in the order they are declared, and home has to come first: the manager's
// constructor already prepares the ".trp" folder under HOME. Moved above home, it would work in
// the user's own folder. Each test gets its own instance, so no files carry over from one test to
// the next.
class SettingsFileTest : public ::testing::Test {
protected:
    TemporaryHome home;
    ConfigurationFileManager manager;
    DefaultSettings defaults;
    FakeLocator locator;
    const QString iniPath = home.path(QStringLiteral("updater.ini"));
    const QString protectedPath = home.path(QStringLiteral(".trp/updater_s.ini"));
};

// Saves a model in which each setting was changed, loads the file into a fresh model and compares
// the two. Both calls get a null locator, so only the main file takes part.
TEST_F(SettingsFileTest, EveryGroupRoundTripsThroughTheFile) {
    UpdaterConfigurationModel saved;
    addProduct(saved.componentSettings(), QStringLiteral("ProductA"), true);
    for (QObject* group : mainGroups(saved))
        for (const QString& name : objectPropertyNames(group))
            if (BindableObject* value = bindable(group, name.toLatin1()))
                value->setValue(otherValue(value->variant(), name));
    ASSERT_TRUE(saveSettingsFile(&manager, &saved, iniPath, nullptr));

    UpdaterConfigurationModel loaded;
    addProduct(loaded.componentSettings(), QStringLiteral("ProductA"), false);
    ASSERT_TRUE(loadSettingsFile(&manager, &loaded, iniPath, &defaults, nullptr));
    const std::vector<QObject*> from = mainGroups(saved);
    const std::vector<QObject*> to = mainGroups(loaded);
    // The group comparison gives the overall verdict; the loop below repeats it value by value so
    // that a failure names the property.
    for (std::size_t i = 0; i < from.size(); ++i) {
        EXPECT_TRUE(isObjectEqual(from[i], to[i])) << from[i]->metaObject()->className();
        for (const QString& name : objectPropertyNames(from[i])) {
            if (BindableObject* value = bindable(from[i], name.toLatin1())) {
                EXPECT_EQ(value->variant(), bindable(to[i], name.toLatin1())->variant())
                    << name.toStdString();
            }
        }
    }
    // The times come back to the millisecond, the date-time with its time spec.
    EXPECT_EQ(loaded.shedulerSettings()->Time()->value(), QTime(13, 45, 10, 250));
    // Comparing two QDateTime values compares the moment, not how it is expressed, so a value that
    // came back as local time could still be equal. The time spec therefore needs its own check.
    EXPECT_EQ(loaded.shedulerSettings()->LastUpdate()->value().timeSpec(), Qt::UTC);
}

TEST_F(SettingsFileTest, MainFileHoldsTheTenSectionsAndOnlyObservableValues) {
    UpdaterConfigurationModel model;
    addProduct(model.componentSettings(), QStringLiteral("ProductA"), true);
    model.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(QStringLiteral("secret"));
    saveSettingsFile(&manager, &model, iniPath, &locator);

    // The file is read back with plain QSettings instead of the manager, so an error made alike in
    // saving and loading cannot hide itself.
    QSettings file(iniPath, QSettings::IniFormat);
    // Both lists are sorted because this test is about which sections exist, not about their
    // order. SensitiveConnectionSettings is not expected here even though the save had a locator.
    QStringList sections = file.childGroups();
    sections.sort();
    QStringList expected = {"AdditionalSettings",   "AgreementSettings",   "ComponentSettings",
                            "ConnectionSettings",   "DirectoriesSettings", "DownloadingSettings",
                            "ReportSettings",       "SdkSettings",         "ShedulerSettings",
                            "UpdatesSourceSettings"};
    EXPECT_EQ(sections, expected);
    for (QObject* group : mainGroups(model)) {
        // Builds the expected keys from the properties that hold bindable objects, then collects
        // the keys of the same section from the file. Comparing complete sorted lists catches an
        // extra key as well as a missing one.
        QStringList keys;
        for (const QString& name : objectPropertyNames(group))
            if (bindable(group, name.toLatin1()))
                keys << QString::fromLatin1(group->metaObject()->className()) + '/' + name;
        QStringList written;
        for (const QString& key : file.allKeys())
            if (key.startsWith(QString::fromLatin1(group->metaObject()->className()) + '/'))
                written << key;
        keys.sort();
        written.sort();
        EXPECT_EQ(written, keys) << group->metaObject()->className();
    }
    EXPECT_TRUE(file.contains(QStringLiteral("ComponentSettings/ProductA")));
    // The raw bytes are searched as well, so a property name or a password in clear text is found
    // wherever it stands, even outside the expected sections.
    QFile raw(iniPath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_FALSE(text.contains("objectName"));
    EXPECT_FALSE(text.contains("secret"));
}

TEST_F(SettingsFileTest, MissingKeysTakeTheFactoryValueOnlyWhereThereIsOne) {
    {
        // The inner scope matters: QSettings writes the file when it is destroyed, which has to
        // happen before the load below.
        QSettings file(iniPath, QSettings::IniFormat);
        file.setValue(QStringLiteral("ReportSettings/SaveReportsToFile"), false);
        // Keys are case-sensitive: neither of these is ReportSettings/ReportFileName.
        file.setValue(QStringLiteral("ReportSettings/reportfilename"), QStringLiteral("lower.txt"));
        file.setValue(QStringLiteral("reportsettings/ReportFileName"), QStringLiteral("section.txt"));
    }
    UpdaterConfigurationModel model;
    // The model starts with values unlike the factory ones, so the checks can tell a value that
    // was replaced from one that was left alone.
    model.reportSettings()->ReportFileName()->setValue(QStringLiteral("mine.txt"));
    model.downloadingSettings()->DownloadLocalizations()->setValue(QStringLiteral("kept"));
    model.agreementSettings()->AgreedWithOrv()->setValue(true);
    model.connectionSettings()->TimeoutConnection()->setValue(5);
    loadSettingsFile(&manager, &model, iniPath, &defaults, nullptr);

    EXPECT_FALSE(model.reportSettings()->SaveReportsToFile()->value());
    // The factory name replaces "mine.txt", and neither of the differently cased entries was
    // picked up.
    EXPECT_EQ(model.reportSettings()->ReportFileName()->value(), QStringLiteral("report.txt"));
    EXPECT_EQ(model.connectionSettings()->TimeoutConnection()->value(), 60);
    // This setting has no factory value, so a missing key leaves what the model held.
    EXPECT_EQ(model.downloadingSettings()->DownloadLocalizations()->value(), QStringLiteral("kept"));
    EXPECT_TRUE(model.agreementSettings()->AgreedWithOrv()->value());
}

TEST_F(SettingsFileTest, ProductFlagsLoadOnlyIntoProductsTheCatalogueListed) {
    {
        QSettings file(iniPath, QSettings::IniFormat);
        file.setValue(QStringLiteral("ComponentSettings/ProductA"), true);
        file.setValue(QStringLiteral("ComponentSettings/Unlisted"), true);
    }
    UpdaterConfigurationModel model;
    // ProductA starts false and is true in the file, so the load must change it. ProductB has no
    // key and must keep its true. Unlisted exists only in the file and must not create a property.
    addProduct(model.componentSettings(), QStringLiteral("ProductA"), false);
    addProduct(model.componentSettings(), QStringLiteral("ProductB"), true);
    loadSettingsFile(&manager, &model, iniPath, &defaults, nullptr);
    EXPECT_TRUE(bindable(model.componentSettings(), "ProductA")->variant().toBool());
    EXPECT_TRUE(bindable(model.componentSettings(), "ProductB")->variant().toBool());
    EXPECT_FALSE(model.componentSettings()->property("Unlisted").isValid());
}

TEST_F(SettingsFileTest, MainFileIsNeverWidened) {
    UpdaterConfigurationModel model;
    // The umask belongs to the whole process, so it is fixed here for a predictable mode and
    // restored at the end. A new file asked for as 0666 under 022 becomes 0644.
    const mode_t old = ::umask(022);
    saveSettingsFile(&manager, &model, iniPath, nullptr);
    EXPECT_EQ(modeOf(iniPath), 0644u);
    ::chmod(QFile::encodeName(iniPath).constData(), 0600);
    // The file now exists with 0600. A save that recreated it with the default mode would bring
    // back 0644.
    saveSettingsFile(&manager, &model, iniPath, nullptr);
    EXPECT_EQ(modeOf(iniPath), 0600u);
    ::umask(old);
}

TEST_F(SettingsFileTest, CredentialsGoProtectedIntoAPrivateFileInAPrivateFolder) {
    EXPECT_EQ(manager.protectedFilePath(), protectedPath);
    // Nothing has been saved yet: the folder and its mode come from the manager's constructor in
    // the fixture.
    EXPECT_EQ(modeOf(home.path(QStringLiteral(".trp"))), 0700u);
    UpdaterConfigurationModel saved;
    saved.sensitiveConnectionSettings()->UserNameProxyServer()->setValue(QStringLiteral("user"));
    saved.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(QString());
    // With a umask of 0 the system removes no permission bits, so a result of 0600 can only come
    // from the mode the save itself asks for.
    const mode_t old = ::umask(0);
    EXPECT_TRUE(saveSettingsFile(&manager, &saved, iniPath, &locator));
    ::umask(old);
    EXPECT_EQ(modeOf(protectedPath), 0600u);

    QSettings file(protectedPath, QSettings::IniFormat);
    EXPECT_EQ(file.childGroups(), QStringList{"SensitiveConnectionSettings"});
    const QString stored =
        file.value(QStringLiteral("SensitiveConnectionSettings/UserNameProxyServer")).toString();
    const QByteArray bytes = QByteArray::fromBase64(stored.toLatin1());
    // "user" is four UTF-16 units, five with the NUL, which makes 10 bytes; the fake codec leaves
    // them alone and the fake protection adds one. A different encoding or a dropped terminator
    // would change the size.
    ASSERT_EQ(bytes.size(), 1 + 10); // 'P' and "user" with its NUL unit
    EXPECT_EQ(bytes[0], 'P');
    // An empty password is stored as empty text, not as a protected empty string, which would have
    // left at least the marker byte.
    EXPECT_EQ(file.value(QStringLiteral("SensitiveConnectionSettings/PasswordProxyServer")).toString(),
              QString());

    UpdaterConfigurationModel loaded;
    // The model starts with another password to show that a stored empty value is loaded as a
    // value and overwrites it, unlike a key that cannot be unprotected.
    loaded.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(QStringLiteral("old"));
    EXPECT_TRUE(loadSettingsFile(&manager, &loaded, iniPath, &defaults, &locator));
    EXPECT_EQ(loaded.sensitiveConnectionSettings()->UserNameProxyServer()->value(), QStringLiteral("user"));
    EXPECT_EQ(loaded.sensitiveConnectionSettings()->PasswordProxyServer()->value(), QString());
}

TEST_F(SettingsFileTest, WiderCredentialsFolderIsMadePrivate) {
    ::chmod(QFile::encodeName(home.path(QStringLiteral(".trp"))).constData(), 0755);
    // The tightening happens in the constructor, so a second manager is built after the mode was
    // widened; the fixture's own has already done its work.
    ConfigurationFileManager again;
    EXPECT_EQ(modeOf(home.path(QStringLiteral(".trp"))), 0700u);
}

TEST_F(SettingsFileTest, WithoutALocatorTheCredentialsFileIsLeftAlone) {
    UpdaterConfigurationModel model;
    model.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(QStringLiteral("secret"));
    // Having no locator is not an error here: the save reports success for the main file and does
    // not create the credentials file, although the model holds a password.
    EXPECT_TRUE(saveSettingsFile(&manager, &model, iniPath, nullptr));
    EXPECT_FALSE(QFile::exists(protectedPath));
}

// A stored credential is lost only to a value that could be protected, or to clearing while the stored
// one still unprotects; a value that cannot be read back stays as it was. Each case saves "stored"
// first with working services, then acts.
TEST_F(SettingsFileTest, FailedProtectionOrUnprotectionLosesNothing) {
    enum Act { Save, Load };
    struct Case {
        const char* name;
        Act act;
        QString value;       // the password in the model before the act
        bool failServices;   // the protection service refuses everything during the act
        bool nullLocator;    // the act has no locator
        QString storedValue; // what a working locator reads from the file afterwards
        QString modelValue;  // the password in the model afterwards
        // What the save or load returns. It is false in the cases where the password could not be
        // protected or read back, even though nothing was lost.
        bool result;
    };
    // The clearing cases differ only in whether the old value can still be read. With working
    // services, "" replaces "stored" and the save succeeds. When the service refuses, "stored"
    // stays in the file and the save returns false, while the model keeps its "".
    const std::vector<Case> cases = {
        {"save, protection works", Save, "new", false, false, "new", "new", true},
        {"save, protection fails", Save, "new", true, false, "stored", "new", false},
        {"save, no locator", Save, "new", false, true, "stored", "new", false},
        {"clear, stored one readable", Save, "", false, false, "", "", true},
        {"clear, stored one unreadable", Save, "", true, false, "stored", "", false},
        {"clear, no locator", Save, "", false, true, "stored", "", false},
        {"load, unprotection works", Load, "current", false, false, "stored", "stored", true},
        {"load, unprotection fails", Load, "current", true, false, "stored", "current", false},
        {"load, no locator", Load, "current", false, true, "stored", "current", false},
    };
    for (const Case& c : cases) {
        // Without this a case would start from what the previous one left, and a failed first save
        // could go unnoticed.
        QFile::remove(protectedPath);
        SensitiveConnectionSettings group;
        group.PasswordProxyServer()->setValue(QStringLiteral("stored"));
        ASSERT_TRUE(manager.saveProtectedGroup(&locator, &group)) << c.name;

        group.PasswordProxyServer()->setValue(c.value);
        // The failure is switched on only after "stored" is safely in the file, so it affects the
        // act alone.
        locator.protection.fail = c.failServices;
        oru::IServiceLocator* actLocator = c.nullLocator ? nullptr : &locator;
        const bool result = c.act == Save ? manager.saveProtectedGroup(actLocator, &group)
                                          : manager.loadProtectedGroup(actLocator, &group, nullptr);
        // The service has to work again before the file is reread below; otherwise the check would
        // fail for the same reason as the act.
        locator.protection.fail = false;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(group.PasswordProxyServer()->value(), c.modelValue) << c.name;

        // A fresh group without factory values is used, so the password found in it can only have
        // come from the file.
        SensitiveConnectionSettings reread;
        EXPECT_TRUE(manager.loadProtectedGroup(&locator, &reread, nullptr)) << c.name;
        EXPECT_EQ(reread.PasswordProxyServer()->value(), c.storedValue) << c.name;
        // The mode is checked after failed acts too, since a save that keeps the old value may
        // still rewrite the file.
        EXPECT_EQ(modeOf(protectedPath), 0600u) << c.name;
    }
}

TEST_F(SettingsFileTest, StoredValuesThatAreNotProtectedTextAreNotUsed) {
    struct Case {
        const char* name;
        // A QVariant rather than a string, so that one case can store a time, which QSettings
        // writes in its own typed form.
        QVariant stored;
        QString loaded;
        bool result;
    };
    // The second and third cases fail at different steps: one text is no Base64, the other decodes
    // to bytes that the fake refuses for lack of its marker. The last one holds a readable value
    // of another type: the model keeps "current", yet the load still returns true.
    const std::vector<Case> cases = {
        {"empty value", QString(), QString(), true},
        {"not Base64", QStringLiteral("***"), QStringLiteral("current"), false},
        {"Base64 of unprotected bytes", QStringLiteral("c2VjcmV0"), QStringLiteral("current"), false},
        {"not a text", QVariant(QTime(1, 2)), QStringLiteral("current"), true},
    };
    for (const Case& c : cases) {
        {
            // The old file goes first so that the only key in it is the password; the scope then
            // ends to make QSettings write before the load.
            QFile::remove(protectedPath);
            QSettings file(protectedPath, QSettings::IniFormat);
            file.setValue(QStringLiteral("SensitiveConnectionSettings/PasswordProxyServer"), c.stored);
        }
        SensitiveConnectionSettings group;
        group.PasswordProxyServer()->setValue(QStringLiteral("current"));
        // Set to something other than the factory value, so that the check at the end shows it was
        // replaced.
        group.UserNameProxyServer()->setValue(QStringLiteral("user"));
        EXPECT_EQ(manager.loadProtectedGroup(&locator, &group, defaults.defaultSensitiveConnectionSettings()),
                  c.result)
            << c.name;
        EXPECT_EQ(group.PasswordProxyServer()->value(), c.loaded) << c.name;
        // The user name is missing from the file: it takes the factory value.
        EXPECT_EQ(group.UserNameProxyServer()->value(), QString()) << c.name;
    }
}

TEST_F(SettingsFileTest, ProtectedTextRoundTripsAndTellsEmptyFromFailure) {
    bool ok = false;
    // The text mixes Cyrillic letters with a character outside the basic plane, which takes two
    // UTF-16 units, so a conversion to a narrower encoding or a split pair would show.
    const QString text = QString::fromUtf16(u"пароль \U0001F511");
    const QString protectedText = protectText(&locator, text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(unprotectText(&locator, protectedText, &ok), text);
    EXPECT_TRUE(ok);
    // Empty text and failure both return an empty string, so the flag is the only way to tell them
    // apart: true here, false for the null locator below.
    EXPECT_EQ(protectText(&locator, QString(), &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_EQ(protectText(nullptr, text, &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(unprotectText(nullptr, protectedText, &ok), QString());
    EXPECT_FALSE(ok);
}

// The warnings traced while this lives.
class TraceCapture {
public:
    // The list is emptied first because it is static and still holds the lines of an earlier
    // capture. While the capture lives, messages are collected and not passed on to the previous
    // handler.
    TraceCapture() {
        lines().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines() << text; });
    }
    // The previous handler must come back even when an ASSERT leaves the test early, which is why
    // this is done in a destructor.
    ~TraceCapture() { qInstallMessageHandler(m_previous); }
    // Qt takes the handler as a plain function pointer, so the lambda cannot capture the object
    // and the lines have to live in static storage. Two captures alive at once would share this
    // list.
    static QStringList& lines() {
        static QStringList traced;
        return traced;
    }
    // Looks for the key as a substring of any line, so a bare key name matches whatever its
    // section, and a key also matches a longer one that begins with it.
    bool names(const QString& key) const {
        for (const QString& line : lines())
            if (line.contains(key))
                return true;
        return false;
    }

private:
    QtMessageHandler m_previous;
};

// A string list claiming 1.7 billion entries, and a date-time in a time zone without the zone: QSettings
// decodes both (the first exhausts memory, the second crashes every later save).
const QByteArray hugeList = "@Variant(\\0\\0\\0\\xb\\x66\\x66\\x66\\x66)";
// The backslashes are doubled for C++: "\\0" puts a backslash and a zero into the file, the escape
// that the settings reader then has to interpret.
const QByteArray zoneWithoutZone = "@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8a\\xd2\\x5&X\\x17\\x3)";

// Crafted values in the main file: the load and the saves go on; a value that cannot be read takes
// the factory value as a missing key does (or stays as it is without one), the trace names its key, every
// other key is read, and nothing of the file is lost by a save.
TEST_F(SettingsFileTest, CraftedValuesTakeTheFactoryValueAndLoseNothing) {
    // A section that belongs to no group of the model. It is kept as a separate string so that the
    // saved file can be searched for exactly these bytes.
    const QByteArray unknown = "[Unknown]\nCrafted=" + zoneWithoutZone + "\nList=" + hugeList + "\n";
    // Readable keys stand among the crafted ones in the same sections, so the checks show that
    // reading goes on past a bad value. TimeoutConnection is a plain number, but 99999999999 is
    // beyond the 2147483647 that a 32-bit int can hold.
    writeFile(iniPath, "[ReportSettings]\nReportFileName=" + hugeList +
                           "\nSaveReportsToFile=false\n\n[ShedulerSettings]\nLastUpdate=" + zoneWithoutZone +
                           "\nPeriodValue=7\nTime=@ByteArray(x)\n\n[ConnectionSettings]\n"
                           "TimeoutConnection=99999999999\nPortProxyServer=8080\n\n[DownloadingSettings]\n"
                           "DownloadLocalizations=" +
                           hugeList + "\n\n" + unknown);
    UpdaterConfigurationModel model;
    model.downloadingSettings()->DownloadLocalizations()->setValue(QStringLiteral("kept"));
    // A valid time is set beforehand, so the invalid one found after the load proves that the
    // factory value was applied and not that the setting was merely skipped.
    model.shedulerSettings()->Time()->setValue(QTime(1, 2));
    TraceCapture trace;
    loadSettingsFile(&manager, &model, iniPath, &defaults, nullptr);

    EXPECT_EQ(model.reportSettings()->ReportFileName()->value(), QStringLiteral("report.txt"));
    EXPECT_FALSE(model.reportSettings()->SaveReportsToFile()->value());
    EXPECT_FALSE(model.shedulerSettings()->LastUpdate()->value().isValid());
    EXPECT_EQ(model.shedulerSettings()->PeriodValue()->value(), 7);
    EXPECT_FALSE(model.shedulerSettings()->Time()->value().isValid()); // the factory's
    EXPECT_EQ(model.connectionSettings()->TimeoutConnection()->value(), 60);
    EXPECT_EQ(model.connectionSettings()->PortProxyServer()->value(), 8080);
    EXPECT_EQ(model.downloadingSettings()->DownloadLocalizations()->value(), QStringLiteral("kept"));
    for (const char* key :
         {"ReportSettings/ReportFileName", "ShedulerSettings/LastUpdate", "ShedulerSettings/Time",
          "ConnectionSettings/TimeoutConnection", "DownloadingSettings/DownloadLocalizations"})
        EXPECT_TRUE(trace.names(key)) << key;
    // A key that was read normally must not be traced, otherwise the warnings would say nothing
    // about which value was bad.
    EXPECT_FALSE(trace.names("PortProxyServer"));

    ASSERT_TRUE(saveSettingsFile(&manager, &model, iniPath, nullptr));
    const QByteArray saved = readFile(iniPath);
    // The surrounding line breaks belong to the match: the section must still begin after a blank
    // line and be followed by one, not only contain the same keys.
    EXPECT_TRUE(saved.contains("\n\n" + unknown + "\n")) << saved.toStdString(); // kept as it was
    UpdaterConfigurationModel again;
    loadSettingsFile(&manager, &again, iniPath, &defaults, nullptr);
    EXPECT_TRUE(isObjectEqual(again.shedulerSettings(), model.shedulerSettings()));
    EXPECT_TRUE(isObjectEqual(again.connectionSettings(), model.connectionSettings()));
    // Loading the saved file and saving it again must change no byte, so repeated saves cannot
    // slowly alter the unknown section or the replaced values.
    ASSERT_TRUE(saveSettingsFile(&manager, &again, iniPath, nullptr));
    EXPECT_EQ(readFile(iniPath), saved);
}

TEST_F(SettingsFileTest, CraftedCredentialsTakeTheFactoryValue) {
    {
        UpdaterConfigurationModel stored;
        stored.sensitiveConnectionSettings()->UserNameProxyServer()->setValue(QStringLiteral("user"));
        ASSERT_TRUE(saveSettingsFile(&manager, &stored, iniPath, &locator));
    }
    QByteArray text = readFile(protectedPath);
    // The crafted value takes over the password key, and whatever stood behind it moves to a key
    // named Ignored, so the file stays well formed and the user name is untouched.
    text.replace("PasswordProxyServer=", "PasswordProxyServer=" + hugeList + "\nIgnored=");
    writeFile(protectedPath, text);
    UpdaterConfigurationModel model;
    model.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(QStringLiteral("current"));
    TraceCapture trace;
    // The load returns true and the password becomes the empty factory value. That differs from
    // text that fails to unprotect, where the load returns false and the model keeps its password.
    EXPECT_TRUE(loadSettingsFile(&manager, &model, iniPath, &defaults, &locator));
    EXPECT_EQ(model.sensitiveConnectionSettings()->PasswordProxyServer()->value(), QString());
    EXPECT_EQ(model.sensitiveConnectionSettings()->UserNameProxyServer()->value(), QStringLiteral("user"));
    EXPECT_TRUE(trace.names("SensitiveConnectionSettings/PasswordProxyServer"));
}

// Every file the system writes reads back as the same values, and a save of what was read writes the same
// bytes again: for a model of factory values and for one where every value was changed, and for a file
// that QSettings wrote (as the settings files were written before).
TEST_F(SettingsFileTest, EveryFileTheSystemWritesReadsBackUnchanged) {
    for (const bool changed : {false, true}) {
        QFile::remove(iniPath);
        QFile::remove(protectedPath);
        UpdaterConfigurationModel saved;
        addProduct(saved.componentSettings(), QStringLiteral("ProductA"), true);
        if (changed) {
            for (QObject* group : mainGroups(saved))
                for (const QString& name : objectPropertyNames(group))
                    if (BindableObject* value = bindable(group, name.toLatin1()))
                        value->setValue(otherValue(value->variant(), name));
            saved.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(QStringLiteral("pass"));
        }
        ASSERT_TRUE(saveSettingsFile(&manager, &saved, iniPath, &locator));
        // Both files are kept as bytes, since the later saves go to the same paths and overwrite
        // them.
        const QByteArray mainFile = readFile(iniPath), credentials = readFile(protectedPath);

        UpdaterConfigurationModel loaded;
        // The flag starts opposite to the factory pass, where the saved one is true, so the load
        // has to set it for the groups to be equal.
        addProduct(loaded.componentSettings(), QStringLiteral("ProductA"), false);
        ASSERT_TRUE(loadSettingsFile(&manager, &loaded, iniPath, &defaults, &locator));
        for (std::size_t i = 0; i < mainGroups(saved).size(); ++i)
            EXPECT_TRUE(isObjectEqual(mainGroups(saved)[i], mainGroups(loaded)[i])) << changed << " " << i;
        EXPECT_TRUE(isObjectEqual(saved.sensitiveConnectionSettings(), loaded.sensitiveConnectionSettings()));
        ASSERT_TRUE(saveSettingsFile(&manager, &loaded, iniPath, &locator));
        EXPECT_EQ(readFile(iniPath), mainFile) << changed;
        // This holds because the fake protection is deterministic; a service that adds random data
        // would give different bytes for the same password.
        EXPECT_EQ(readFile(protectedPath), credentials) << changed;

        if (!changed)
            continue;
        // The same values as QSettings wrote them, group by group.
        QFile::remove(iniPath);
        for (QObject* group : mainGroups(saved)) {
            // A new QSettings for each group writes its section to the file on destruction, before
            // the next group is added.
            QSettings qt(iniPath, QSettings::IniFormat);
            for (const QString& name : objectPropertyNames(group))
                if (BindableObject* value = bindable(group, name.toLatin1()))
                    qt.setValue(QString::fromLatin1(group->metaObject()->className()) + '/' + name,
                                value->variant());
        }
        const QByteArray qtFile = readFile(iniPath);
        // The loaded model holds the same values, so saving it over the file must leave each byte
        // as QSettings wrote it, quoting and escapes included.
        ASSERT_TRUE(saveSettingsFile(&manager, &loaded, iniPath, nullptr));
        EXPECT_EQ(readFile(iniPath), qtFile);
    }
}

TEST_F(SettingsFileTest, NullArgumentsAreNamed) {
    UpdaterConfigurationModel model;
    // Runs a call and gives the text of its ArgumentException, or an empty string if none was
    // thrown, so a missing check shows up as a mismatch instead of ending the test.
    const auto message = [](auto call) {
        try {
            call();
        } catch (const ArgumentException& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Each call has one forbidden null, and the expected text is the name of that argument. The
    // last argument, the locator, is null in all four and is never the one named, since it is
    // optional.
    EXPECT_EQ(message([&] { loadSettingsFile(nullptr, &model, iniPath, &defaults, nullptr); }), "manager");
    EXPECT_EQ(message([&] { loadSettingsFile(&manager, nullptr, iniPath, &defaults, nullptr); }), "model");
    EXPECT_EQ(message([&] { loadSettingsFile(&manager, &model, iniPath, nullptr, nullptr); }), "defaults");
    EXPECT_EQ(message([&] { saveSettingsFile(&manager, nullptr, iniPath, nullptr); }), "model");
}

TEST(SettingsFilePath, IsFixedAtTheFirstCall) {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are locals declared before it. The name is a writable array because argv takes char*, and
    // the list ends with a null pointer.
    int argc = 1;
    char name[] = "core_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // Declared before the manager, whose constructor creates its folder under HOME.
    TemporaryHome home;
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/updater.ini");
    // The file lies beside the test program, not in the temporary home, so one left by an earlier
    // run would change the first answer.
    QFile::remove(file);
    ConfigurationFileManager manager;
    EXPECT_EQ(manager.settingsFilePath(), QString());
    QFile created(file);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();
    // The file exists now, yet the answer is still the empty path found at the first call; looking
    // again would have returned the file's path.
    EXPECT_EQ(manager.settingsFilePath(), QString());
    // The temporary home does not cover this folder, so the file has to be removed by hand.
    QFile::remove(file);
}

} // namespace
