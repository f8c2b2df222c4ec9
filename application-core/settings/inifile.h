#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

/// An INI file in Qt's INI format (the form QSettings reads and writes with IniFormat), read and
/// written by the system itself: the settings files and the localization's text tables.
///
/// QSettings cannot be used on these files: it decodes every value of a file when it reads it, including
/// the binary forms of Qt's INI format ("@Variant(...)" and the like), so one crafted value anywhere in
/// a file could exhaust memory or leave a value that crashes every later save. Here a value stays the
/// text of its line until a caller asks for it, and is then read by inivalue::fromText.
///
/// Lines, sections, comments, quotes and escapes are read as QSettings reads them; keys are
/// case-sensitive. A key is "Section/Name", or a name alone for the general section (the lines before
/// the first section, and a section "[General]"); a name may hold '/' itself, and of the sections whose
/// names lead to a key the one with the longest name holds it (QSettings' one flat list of keys). The
/// empty key has no value, and keys under an empty header ("[]") are reached by none. Writing keeps the
/// file's sections and keys in their order, with the text of every key and value that was not set: section
/// headers and set values take the text QSettings would write, and a new key goes before the first key of its
/// section that sorts after it (QSettings writes the keys of a section sorted), a new section at the end. So
/// a file the system wrote comes out byte-identical after a save that sets the same values, and nothing else
/// of a file is lost but its comments, lines that hold no key and keys that no name can reach.
class IniFile {
public:
    /// An empty file; values are read as Latin-1 text, or as UTF-8 with utf8Values (the text tables).
    explicit IniFile(bool utf8Values = false);

    /// Reads the file at path. A file that does not exist reads as empty; false (and empty) when it
    /// exists but cannot be read.
    bool load(const QString& path);
    /// Reads INI text.
    void setText(const QByteArray& text);

    bool contains(const QString& key) const;
    /// The value under the key: false when there is none, or when its text is a list or a form that
    /// inivalue::fromText does not read (`value` is then unchanged).
    bool value(const QString& key, QVariant& value) const;
    /// Sets the key to the value's text (inivalue::toText, INI escapes as QSettings writes them).
    void setValue(const QString& key, const QVariant& value);

    /// The file's text.
    QByteArray text() const;
    /// Writes the text to path through a temporary file that then replaces it (so a crash leaves the
    /// old file or the new one whole); false when that fails.
    bool save(const QString& path) const;

private:
    struct Entry {
        QString name;
        QByteArray rawName;
        QByteArray rawValue; // as in the file, between "=" and the line's end
    };
    struct Section {
        QString name; // empty for the general section
        std::vector<Entry> entries;
        QHash<QString, std::size_t> positions; // of the entries, by name
    };

    std::size_t sectionIndex(const QString& name);
    bool locate(const QString& key, std::size_t& section, std::size_t& entry) const;
    const Entry* find(const QString& key) const;

    bool m_utf8Values;
    std::vector<Section> m_sections;
    QHash<QString, std::size_t> m_sectionPositions;
};
