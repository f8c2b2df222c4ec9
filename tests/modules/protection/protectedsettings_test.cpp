// The credentials file through the real protection module: the round trip of the proxy credentials,
// and what a changed file or an unusable key does to the stored and the loaded values.
#include "module_services.h"

#include "settings/configurationfilemanager.h"
#include "settings/defaultsettings.h"
#include "settings/objectproperties.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/settingsfile.h"
#include "settings/updaterconfigurationmodel.h"

#include <QFile>
#include <QSettings>

#include <sys/stat.h>

namespace {

using protection_test::ModuleLocator;
using protection_test::ProtectionModule;
using protection_test::TemporaryHome;

// QSettings reads the part before the slash as the section, so in the INI file this is
// PasswordProxyServer under [SensitiveConnectionSettings].
const QString passwordKey = QStringLiteral("SensitiveConnectionSettings/PasswordProxyServer");

// Each test starts from a credentials file that SetUp has written through the real module, then
// damages the file or the key and checks what loading and saving make of it.
class ProtectedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module.loaded()) << ::dlerror();
        saved.sensitiveConnectionSettings()->UserNameProxyServer()->setValue(QStringLiteral("proxy-user"));
        saved.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(
            QString::fromUtf16(u"pä$$ wörd"));
        ASSERT_TRUE(saveSettingsFile(&manager, &saved, iniPath, &locator));
    }
    // Gives the value as it stands in the file, still protected and in Base64, because it bypasses
    // loadSettingsFile and the module.
    QString storedPassword() {
        return QSettings(manager.protectedFilePath(), QSettings::IniFormat).value(passwordKey).toString();
    }

    // The order of these members matters. HOME is redirected before the module is loaded, and
    // iniPath is built from home. On destruction the locator releases its services before the
    // module is closed, since their code lives in it.
    TemporaryHome home;
    ProtectionModule module;
    ModuleLocator locator{module};
    ConfigurationFileManager manager;
    DefaultSettings defaults;
    UpdaterConfigurationModel saved;
    const QString iniPath = home.path() + QStringLiteral("/updater.ini");
};

TEST_F(ProtectedSettingsTest, CredentialsRoundTripThroughTheModule) {
    const QString stored = storedPassword();
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(decoded);
    // Version byte, nonce, UTF-8 text and tag. The nine characters take 11 bytes because ä and ö
    // need two each, so the total is 1 + 12 + 11 + 16 = 40.
    EXPECT_EQ(decoded.decoded.size(), 1 + 12 + QString::fromUtf16(u"pä$$ wörd").toUtf8().size() + 16);

    UpdaterConfigurationModel loaded;
    EXPECT_TRUE(loadSettingsFile(&manager, &loaded, iniPath, &defaults, &locator));
    EXPECT_TRUE(isObjectEqual(saved.sensitiveConnectionSettings(), loaded.sensitiveConnectionSettings()));
    EXPECT_EQ(loaded.sensitiveConnectionSettings()->PasswordProxyServer()->value(),
              QString::fromUtf16(u"pä$$ wörd"));
}

TEST_F(ProtectedSettingsTest, ChangedStoredValueIsNotUsedAndNotErased) {
    QString changed = storedPassword();
    // Swapping one Base64 letter for another keeps the text decodable, so the refusal has to come
    // from the module. Character 5 carries bits of bytes 3 and 4, which lie in the nonce. An 'A'
    // becomes 'B' and anything else becomes 'A', so the value really changes.
    changed[5] = changed[5] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // The temporary QSettings writes its change out when it is destroyed at the end of this
    // statement, before the load below.
    QSettings(manager.protectedFilePath(), QSettings::IniFormat).setValue(passwordKey, changed);

    UpdaterConfigurationModel loaded;
    // A preset value tells "left alone" apart from "overwritten with an empty string".
    loaded.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(QStringLiteral("current"));
    EXPECT_FALSE(loadSettingsFile(&manager, &loaded, iniPath, &defaults, &locator));
    // The load as a whole reports failure, yet the user name still arrives: one refused value does
    // not hold back the other.
    EXPECT_EQ(loaded.sensitiveConnectionSettings()->UserNameProxyServer()->value(),
              QStringLiteral("proxy-user"));
    EXPECT_EQ(loaded.sensitiveConnectionSettings()->PasswordProxyServer()->value(),
              QStringLiteral("current"));
}

TEST_F(ProtectedSettingsTest, AnUnusableKeyLeavesTheStoredCredentialsAsTheyAre) {
    const QString stored = storedPassword();
    ::chmod(QFile::encodeName(home.keyFile()).constData(), 0644); // refused from now on

    UpdaterConfigurationModel loaded;
    EXPECT_FALSE(loadSettingsFile(&manager, &loaded, iniPath, &defaults, &locator));
    EXPECT_EQ(loaded.sensitiveConnectionSettings()->PasswordProxyServer()->value(), QString());
    // Saving what could not be loaded (an empty password) or a new one must not lose the stored one.
    EXPECT_FALSE(saveSettingsFile(&manager, &loaded, iniPath, &locator));
    EXPECT_EQ(storedPassword(), stored);
    // A real new password is refused as well, since without a usable key it could only replace the
    // stored one with something unprotected or empty.
    loaded.sensitiveConnectionSettings()->PasswordProxyServer()->setValue(QStringLiteral("new"));
    EXPECT_FALSE(saveSettingsFile(&manager, &loaded, iniPath, &locator));
    EXPECT_EQ(storedPassword(), stored);

    ::chmod(QFile::encodeName(home.keyFile()).constData(), 0600);
    // With the mode restored the old value opens again, which also proves that the key was not
    // replaced while it was refused.
    UpdaterConfigurationModel again;
    EXPECT_TRUE(loadSettingsFile(&manager, &again, iniPath, &defaults, &locator));
    EXPECT_EQ(again.sensitiveConnectionSettings()->PasswordProxyServer()->value(),
              QString::fromUtf16(u"pä$$ wörd"));
}

} // namespace
