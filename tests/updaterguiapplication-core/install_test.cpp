// `cmake --install` into a folder of the test's own: the edition's library with its one export, every
// data file, and an "updater.ini" that holds the factory values (and nothing else).
#include "settings/bindableobject.h"
#include "settings/bindableobjecttranslators.h"
#include "settings/defaultsettings.h"
#include "settings/objectproperties.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// One installation per process: every install also rewrites the build folder's install manifest, so the
// checks share one case rather than install in parallel.
class Installation {
public:
    Installation() {
        EXPECT_TRUE(prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(GUI_CMAKE_COMMAND, {"--install", GUI_BUILD_DIR, "--prefix", prefix.path()});
        EXPECT_TRUE(install.waitForFinished(120000));
        EXPECT_EQ(install.exitCode(), 0) << install.readAll().constData();
    }

    QString installed(const QString& name) const { return prefix.filePath(name); }

private:
    QTemporaryDir prefix;
};

void expectTheLibraryWithItsOneExport(const Installation& installation) {
    const QString library = installation.installed("libreplivo-gui-core.so");
    ASSERT_TRUE(QFile::exists(library));
    QProcess symbols;
    symbols.start("nm", {"-D", "--defined-only", library});
    ASSERT_TRUE(symbols.waitForFinished(30000));
    QStringList names;
    for (const QByteArray& line : symbols.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3)
            names.append(QString::fromLatin1(fields[2]));
    }
    EXPECT_EQ(names, QStringList{"run"});
}

void expectEveryDataFile(const Installation& installation) {
    QDirIterator files(GUI_DATA_DIR, QDir::Files, QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QString source = files.next();
        const QString relative = QDir(GUI_DATA_DIR).relativeFilePath(source);
        if (relative == "CMakeLists.txt")
            continue;
        ++count;
        EXPECT_EQ(contentOf(installation.installed(relative)), contentOf(source)) << qPrintable(relative);
    }
    EXPECT_GT(count, 0);
    EXPECT_TRUE(QFile::exists(installation.installed("updater.ini")));
    EXPECT_FALSE(QFile::exists(installation.installed("CMakeLists.txt")));
}

// Every key names a setting of its group and holds its factory value; every setting with a factory value
// other than its kind's empty value has its key.
void expectFactorySettings(const Installation& installation) {
    const QSettings file(installation.installed("updater.ini"), QSettings::IniFormat);
    ASSERT_EQ(file.status(), QSettings::NoError);
    const DefaultSettings defaults;
    const QList<const QObject*> groups = {defaults.defaultShedulerSettings(),
                                          defaults.defaultConnectionSettings(),
                                          defaults.defaultSensitiveConnectionSettings(),
                                          defaults.defaultAdditionalSettings(),
                                          defaults.defaultDirectoriesSettings(),
                                          defaults.defaultReportSettings(),
                                          defaults.defaultSdkSettings(),
                                          defaults.defaultUpdatesSourceSettings(),
                                          defaults.defaultComponentSettings()};
    QStringList expectedKeys;
    for (const QObject* group : groups) {
        const QString section = QString::fromLatin1(group->metaObject()->className());
        for (const QString& name : objectPropertyNames(group)) {
            const BindableObject* value = findBindableObject(group->property(name.toLatin1().constData()));
            if (!value)
                continue;
            const QString key = section + '/' + name;
            const QVariant factory = value->variant();
            if (file.contains(key)) {
                expectedKeys.append(key);
                EXPECT_EQ(file.value(key).toString().toStdString(), factory.toString().toStdString())
                    << qPrintable(key);
            } else {
                EXPECT_TRUE(factory == QVariant(factory.userType(), nullptr))
                    << qPrintable(key) << " is missing (" << qPrintable(factory.toString()) << ")";
            }
        }
    }
    QStringList keys = file.allKeys();
    keys.sort();
    expectedKeys.sort();
    EXPECT_EQ(keys, expectedKeys); // no key of an unknown group or setting
}

TEST(Install, LaysOutTheProgramFolder) {
    const Installation installation;
    expectTheLibraryWithItsOneExport(installation);
    expectEveryDataFile(installation);
    expectFactorySettings(installation);
}

} // namespace
