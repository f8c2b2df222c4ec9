#pragma once

#include "settings/inifile.h"

#include <QString>

/// One text table: an INI file in Qt's INI format with UTF-8 values, read once when the table is made
/// (IniFile: as QSettings with the "UTF-8" codec reads it, but no value is decoded from Qt's binary
/// forms). Whether the file could be opened for reading is found then too; the file is read only, never
/// written. Keys are ASCII; a file must not begin with a UTF-8 byte-order mark (the INI reader takes it
/// into the first key), and an unquoted value with a comma reads as a list, which is no text.
class TextTable {
public:
    explicit TextTable(const QString& path);

    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    QString path() const { return m_path; }
    /// The file could be opened for reading when the table was made.
    bool isPresent() const { return m_present; }
    /// The text under the key (in the general section); empty when there is none.
    QString value(const QString& key) const;

    /// context + ":" + key, or the key alone when the context is empty.
    static QString fullKey(const QString& key, const QString& context);
    /// Whether QFile can open the file at path for reading (it is closed again at once).
    static bool canOpen(const QString& path);

private:
    QString m_path;
    bool m_present;
    IniFile m_file;
};
