// libFuzzer target: the settings files over arbitrary bytes. The bytes are read as "updater.ini" and as
// the protected file into a whole settings model, and the file is saved again (nothing may throw or
// crash); on the INI level, the text a file gives reads back as the same text, and values set read
// back as set.
#include "settings/configurationfilemanager.h"
#include "settings/defaultsettings.h"
#include "settings/inifile.h"
#include "settings/settingsfile.h"
#include "settings/shedulersettings.h"
#include "settings/updaterconfigurationmodel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Environment {
    Environment() {
        // The traces of values that cannot be read would flood the fuzzer's output.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        qputenv("HOME", QFile::encodeName(home.path()));
        manager = std::make_unique<ConfigurationFileManager>();
        settingsPath = home.filePath(QStringLiteral("updater.ini"));
    }
    QTemporaryDir home;
    std::unique_ptr<ConfigurationFileManager> manager;
    DefaultSettings defaults;
    QString settingsPath;
};

Environment& environment() {
    static Environment instance;
    return instance;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

void checkIniText(const QByteArray& bytes) {
    IniFile file;
    file.setText(bytes);
    const QByteArray text = file.text();
    const QVariant values[] = {true, -5, QStringLiteral(" a,\"b\"\\ "), QTime(1, 2, 3, 4),
                               QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC)};
    IniFile again;
    again.setText(text);
    if (again.text() != text)
        std::abort();
    for (const QVariant& value : values) {
        const QString key = QStringLiteral("Fuzz/") + QString::number(value.userType());
        again.setValue(key, value);
        IniFile reread;
        reread.setText(again.text());
        QVariant read;
        if (!reread.value(key, read) || read.toString() != value.toString())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x100000)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    checkIniText(bytes);

    Environment& env = environment();
    writeFile(env.settingsPath, bytes);
    writeFile(env.manager->protectedFilePath(), bytes);
    UpdaterConfigurationModel model;
    loadSettingsFile(env.manager.get(), &model, env.settingsPath, &env.defaults, nullptr);
    // One group's save rewrites the whole file (each save syncs to disk, so one stands for all).
    env.manager->saveGroup(model.shedulerSettings(), env.settingsPath);
    return 0;
}
