#include "settings/configurationfilemanager.h"

#include "settings/bindableobject.h"
#include "settings/bindableobjecttranslators.h"
#include "settings/objectproperties.h"
#include "settings/protectedtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char protectedFolderName[] = ".trp";
const char protectedFileName[] = "updater_s.ini";

QString settingsKey(const QObject* group, const QString& name) {
    return QString::fromLatin1(group->metaObject()->className()) + QLatin1Char('/') + name;
}

BindableObject* bindableProperty(const QObject* group, const QString& name) {
    return findBindableObject(group->property(name.toLatin1().constData()));
}

bool holdsText(const QVariant& value) {
    return value.userType() == QMetaType::QString;
}

// Loads each bindable property of the group: load(value, key) where the file holds its key, else the
// default group's value of the same name (when there is a default group with it).
template <class Load>
void loadProperties(const QSettings& settings, QObject* group, const QObject* defaultGroup, Load load) {
    for (const QString& name : objectPropertyNames(group)) {
        BindableObject* value = bindableProperty(group, name);
        if (!value)
            continue;
        const QString key = settingsKey(group, name);
        if (settings.contains(key)) {
            load(*value, key);
        } else if (defaultGroup) {
            if (BindableObject* factory = bindableProperty(defaultGroup, name))
                value->setValue(factory->variant());
        }
    }
}

// The folder of the protected file is the user's alone: created 0700; an existing real folder that the
// user owns loses its group and other bits (nothing else is changed; a symlink or a folder of another
// user is left alone, and the protection module then refuses to keep its key there).
void makePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return;
    struct stat st;
    if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(native.constData(), st.st_mode & 0700);
}

// The protected file exists with mode 0600 before QSettings writes it, and keeps that mode when
// QSettings replaces it. A symlink in its place is not followed.
void makePrivateFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

} // namespace

ConfigurationFileManager::ConfigurationFileManager() {
    const QString folder = QDir::homePath() + QLatin1Char('/') + QLatin1String(protectedFolderName);
    makePrivateFolder(folder);
    m_protectedFilePath =
        QFileInfo(folder + QLatin1Char('/') + QLatin1String(protectedFileName)).absoluteFilePath();
}

// The main file's mode is left to the umask: it is never widened (it holds no secret, and a
// world-writable settings file would let anyone change where updates come from).
void ConfigurationFileManager::saveGroup(QObject* group, QString fileName) {
    if (!group)
        return;
    QSettings settings(fileName, QSettings::IniFormat);
    for (const QString& name : objectPropertyNames(group)) {
        if (BindableObject* value = bindableProperty(group, name))
            settings.setValue(settingsKey(group, name), value->variant());
    }
    settings.sync();
}

void ConfigurationFileManager::loadGroup(QObject* group, QString fileName, const QObject* defaultGroup) {
    if (!group)
        return;
    QSettings settings(fileName, QSettings::IniFormat);
    loadProperties(settings, group, defaultGroup,
                   [&](BindableObject& value, const QString& key) { value.setValue(settings.value(key)); });
}

QString ConfigurationFileManager::settingsFilePath() {
    // A function-local static: computed once per process, thread-safe.
    static const QString path =
        QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/updater.ini"))
            .canonicalFilePath();
    return path;
}

bool ConfigurationFileManager::saveProtectedGroup(oru::IServiceLocator* locator, QObject* group) {
    if (!group)
        return true;
    makePrivateFile(m_protectedFilePath);
    bool allSaved = true;
    {
        QSettings settings(m_protectedFilePath, QSettings::IniFormat);
        for (const QString& name : objectPropertyNames(group)) {
            BindableObject* value = bindableProperty(group, name);
            if (!value || !holdsText(value->variant()))
                continue;
            const QString key = settingsKey(group, name);
            const QString text = value->variant().toString();
            bool ok = false;
            if (!text.isEmpty()) {
                // A value that could not be protected never replaces the stored one.
                const QString protectedText = protectText(locator, text, &ok);
                if (ok)
                    settings.setValue(key, protectedText);
            } else {
                // Clearing is honoured only while the stored credential can still be read: one that the
                // services cannot unprotect now (another key, no locator) may be the only copy.
                const QString stored = settings.value(key).toString();
                if (!stored.isEmpty())
                    unprotectText(locator, stored, &ok);
                else
                    ok = true;
                if (ok)
                    settings.setValue(key, QString());
            }
            allSaved = allSaved && ok;
        }
        settings.sync();
    }
    makePrivateFile(m_protectedFilePath);
    return allSaved;
}

bool ConfigurationFileManager::loadProtectedGroup(oru::IServiceLocator* locator, QObject* group,
                                                  const QObject* defaultGroup) {
    if (!group)
        return true;
    bool allLoaded = true;
    QSettings settings(m_protectedFilePath, QSettings::IniFormat);
    loadProperties(settings, group, defaultGroup, [&](BindableObject& value, const QString& key) {
        const QVariant stored = settings.value(key);
        if (!holdsText(stored))
            return;
        bool ok = false;
        const QString text = unprotectText(locator, stored.toString(), &ok);
        if (ok)
            value.setValue(text);
        allLoaded = allLoaded && ok; // a value that does not unprotect stays as it is
    });
    return allLoaded;
}
