#include "settings/configurationfilemanager.h"

#include "settings/bindableobject.h"
#include "settings/bindableobjecttranslators.h"
#include "settings/inifile.h"
#include "settings/objectproperties.h"
#include "settings/protectedtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The stored value of the key, in the property's type unless `type` is UnknownType: false when the
// file's value cannot be read as a value of the system's or does not convert to that type (an integer
// also when it is out of range).
bool storedValue(const IniFile& file, const QString& key, int type, QVariant& value) {
    if (!file.value(key, value))
        return false;
    if (type == QMetaType::UnknownType || value.userType() == type)
        return true;
    if (type == QMetaType::Int && value.userType() == QMetaType::QString) {
        bool ok = false;
        const int number = value.toString().toInt(&ok);
        value = number;
        return ok;
    }
    return value.convert(type);
}

// Loads each bindable property of the group: load(value, stored) where the file holds its key with a
// value that can be read (converted to the property's type with `convert`), else the default group's
// value of the same name (when there is a default group with it). A value that cannot be read is
// traced with its key.
template <class Load>
void loadProperties(const IniFile& file, const QString& fileName, QObject* group, const QObject* defaultGroup,
                    bool convert, Load load) {
    for (const QString& name : objectPropertyNames(group)) {
        BindableObject* value = bindableProperty(group, name);
        if (!value)
            continue;
        const QString key = settingsKey(group, name);
        QVariant stored;
        if (file.contains(key)) {
            if (storedValue(file, key, convert ? value->variant().userType() : QMetaType::UnknownType,
                            stored)) {
                load(*value, stored);
                continue;
            }
            qWarning("Settings file %s: the value of %s cannot be read; it is not used", qPrintable(fileName),
                     qPrintable(key));
        }
        if (defaultGroup) {
            if (BindableObject* factory = bindableProperty(defaultGroup, name))
                value->setValue(factory->variant());
        }
    }
}

// The file at fileName; false (traced) when it exists but cannot be read: it is then not written either,
// so nothing of it is lost.
bool loadFile(IniFile& file, const QString& fileName) {
    if (file.load(fileName))
        return true;
    qWarning("Settings file %s cannot be read", qPrintable(fileName));
    return false;
}

void saveFile(const IniFile& file, const QString& fileName) {
    if (!file.save(fileName))
        qWarning("Settings file %s cannot be written", qPrintable(fileName));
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
    IniFile file;
    if (!group || !loadFile(file, fileName))
        return;
    for (const QString& name : objectPropertyNames(group)) {
        if (BindableObject* value = bindableProperty(group, name))
            file.setValue(settingsKey(group, name), value->variant());
    }
    saveFile(file, fileName);
}

void ConfigurationFileManager::loadGroup(QObject* group, QString fileName, const QObject* defaultGroup) {
    if (!group)
        return;
    IniFile file;
    loadFile(file, fileName);
    loadProperties(file, fileName, group, defaultGroup, true,
                   [](BindableObject& value, const QVariant& stored) { value.setValue(stored); });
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
    IniFile file;
    if (!loadFile(file, m_protectedFilePath))
        return false;
    makePrivateFile(m_protectedFilePath);
    bool allSaved = true;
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
                file.setValue(key, protectedText);
        } else {
            // Clearing is honoured only while the stored credential can still be read: one that the
            // services cannot unprotect now (another key, no locator) may be the only copy.
            QVariant stored;
            if (file.value(key, stored) && holdsText(stored) && !stored.toString().isEmpty())
                unprotectText(locator, stored.toString(), &ok);
            else
                ok = true;
            if (ok)
                file.setValue(key, QString());
        }
        allSaved = allSaved && ok;
    }
    saveFile(file, m_protectedFilePath);
    makePrivateFile(m_protectedFilePath);
    return allSaved;
}

bool ConfigurationFileManager::loadProtectedGroup(oru::IServiceLocator* locator, QObject* group,
                                                  const QObject* defaultGroup) {
    if (!group)
        return true;
    bool allLoaded = true;
    IniFile file;
    loadFile(file, m_protectedFilePath);
    loadProperties(file, m_protectedFilePath, group, defaultGroup, false,
                   [&](BindableObject& value, const QVariant& stored) {
                       if (!holdsText(stored))
                           return; // a stored value of another type leaves the property as it is
                       bool ok = false;
                       const QString text = unprotectText(locator, stored.toString(), &ok);
                       if (ok)
                           value.setValue(text);
                       allLoaded = allLoaded && ok; // a value that does not unprotect stays as it is
                   });
    return allLoaded;
}
