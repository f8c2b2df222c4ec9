#pragma once

#include <QSettings>
#include <QString>

/// One text table: an INI file read through QSettings with the "UTF-8" codec. Whether the file could be
/// opened for reading is found once, when the table is made; the file is read only, never written.
/// Keys are ASCII; a file must not begin with a UTF-8 byte-order mark (the INI reader would take it
/// into the first key).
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
    QSettings m_settings;
};
