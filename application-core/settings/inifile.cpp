#include "settings/inifile.h"

#include "settings/initext.h"
#include "settings/inivalue.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One logical line, as QSettings reads it: blanks and empty lines before it are skipped, a quote runs
// over line ends, a backslash takes the next byte with it, a ';' outside quotes ends the line and at the
// start of a line makes it a comment. Gives the line's start, length and first '=' outside quotes (-1:
// none); false at the end of the text.
bool readLine(const QByteArray& data, int& position, int& start, int& length, int& equals) {
    const int size = data.size();
    bool inQuotes = false;
    equals = -1;
    start = position;
    while (start < size && isSpace(data[start]))
        ++start;
    int i = start;
    while (i < size) {
        const char c = data[i++];
        if (c == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && isSpace(data[i]))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    position = i;
    length = i - start;
    return length > 0;
}

// Whether the text ends inside quotes, or with a backslash that would take the next byte with it.
void openAtEnd(const QByteArray& raw, bool& inQuotes, bool& escapeAtEnd) {
    inQuotes = false;
    escapeAtEnd = false;
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\')
            escapeAtEnd = ++i >= raw.size();
        else if (raw[i] == '"')
            inQuotes = !inQuotes;
    }
}

// A value's text that ended the file inside quotes or with a lone backslash would take the lines
// written after it into it: the quote is closed and the backslash (which reads as nothing) dropped. A
// backslash cut by the end keeps the blanks before it, so blanks it leaves at the end are followed by an
// empty quote, which keeps them as that backslash did.
QByteArray standingAlone(QByteArray raw) {
    bool inQuotes = false, escapeAtEnd = false;
    openAtEnd(raw, inQuotes, escapeAtEnd);
    if (escapeAtEnd) {
        raw.chop(1);
        if (!inQuotes && (raw.endsWith(' ') || raw.endsWith('\t')))
            raw += "\"\"";
    }
    if (inQuotes)
        raw += '"';
    return raw;
}

// QSettings' key normalisation: no leading, trailing or repeated '/'.
QString normalizedKey(const QString& key) {
    QString out;
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (out.isEmpty() || out.endsWith(QLatin1Char('/'))))
            continue;
        out += c;
    }
    if (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

// The section and the name of a key: before and after its first '/', or the general section.
void splitKey(const QString& key, QString& section, QString& name) {
    const QString normalized = normalizedKey(key);
    const int slash = normalized.indexOf(QLatin1Char('/'));
    section = slash < 0 ? QString() : normalized.left(slash);
    name = slash < 0 ? normalized : normalized.mid(slash + 1);
}

// The name of the sections that no key reaches: QSettings puts the keys under an empty header ("[]", or
// a bare "[") below the prefix "/", which a looked-up key, normalised, never begins with.
const QString unreachableSection = QStringLiteral("/");

// The section of a header line's text: "[General]" in any case is the general section, "[%General]" the
// section named "General", others unescaped like keys.
QString sectionName(const QByteArray& raw) {
    if (raw.isEmpty())
        return unreachableSection;
    if (raw.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (raw.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(raw.mid(1));
    return initext::unescapeKey(raw);
}

QByteArray sectionHeader(const QString& name) {
    if (name.isEmpty())
        return "General";
    const QByteArray escaped = initext::escapeKey(name);
    return escaped.compare("general", Qt::CaseInsensitive) == 0 ? "%General" : escaped;
}

} // namespace

IniFile::IniFile(bool utf8Values)
    : m_utf8Values(utf8Values) {}

bool IniFile::load(const QString& path) {
    setText(QByteArray());
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    setText(file.readAll());
    return true;
}

void IniFile::setText(const QByteArray& data) {
    m_sections.clear();
    m_sectionPositions.clear();
    std::size_t current = 0;
    bool inSection = false;
    int position = 0, start = 0, length = 0, equals = -1;
    while (readLine(data, position, start, length, equals)) {
        if (data[start] == '[') {
            const char* first = data.constData() + start;
            const int end = start + static_cast<int>(std::find(first, first + length, ']') - first);
            current = sectionIndex(sectionName(data.mid(start + 1, end - start - 1).trimmed()));
            inSection = true;
            continue;
        }
        if (equals < 0)
            continue; // a comment, or a line without a key
        int keyEnd = equals;
        while (keyEnd > start && (data[keyEnd - 1] == ' ' || data[keyEnd - 1] == '\t'))
            --keyEnd;
        Entry entry;
        entry.rawName = data.mid(start, keyEnd - start);
        bool keyInQuotes = false, keyEscapeAtEnd = false;
        openAtEnd(entry.rawName, keyInQuotes, keyEscapeAtEnd);
        if (keyEscapeAtEnd)
            continue; // "a\ =": a name ending in '/' that no key reaches, and written back "a\=" no key at
                      // all
        entry.name = initext::unescapeKey(entry.rawName);
        entry.rawValue = standingAlone(data.mid(equals + 1, start + length - equals - 1));
        if (!inSection) {
            current = sectionIndex(QString());
            inSection = true;
        }
        Section& target = m_sections[current];
        const auto same = target.positions.constFind(entry.name);
        if (same != target.positions.constEnd()) {
            target.entries[*same].rawValue = entry.rawValue; // the last one counts, in the place of the first
        } else {
            target.positions.insert(entry.name, target.entries.size());
            target.entries.push_back(std::move(entry));
        }
    }
}

std::size_t IniFile::sectionIndex(const QString& name) {
    const auto found = m_sectionPositions.constFind(name);
    if (found != m_sectionPositions.constEnd())
        return *found;
    m_sectionPositions.insert(name, m_sections.size());
    m_sections.push_back(Section{name, {}, {}});
    return m_sections.size() - 1;
}

// QSettings keeps one flat list of keys, each its section, '/' and its name (a name alone in the general
// section), and the keys of a section read later take the place of the same keys read earlier; it reads
// the general section first and the other sections in the order of their names, so that of the
// sections whose names lead to the key the one with the longest name wins. A name may hold '/' itself
// ("A/b=x" in the general section is the key "A/b", as "b=x" in the section "A" is).
bool IniFile::locate(const QString& key, std::size_t& section, std::size_t& entry) const {
    const QString normalized = normalizedKey(key);
    int slash = normalized.size();
    do {
        slash = slash > 0 ? normalized.lastIndexOf(QLatin1Char('/'), slash - 1) : -1;
        const auto found = m_sectionPositions.constFind(slash < 0 ? QString() : normalized.left(slash));
        if (found == m_sectionPositions.constEnd())
            continue;
        const Section& s = m_sections[*found];
        const auto position = s.positions.constFind(normalized.mid(slash + 1));
        if (position != s.positions.constEnd()) {
            section = *found;
            entry = *position;
            return true;
        }
    } while (slash >= 0);
    return false;
}

const IniFile::Entry* IniFile::find(const QString& key) const {
    std::size_t section = 0, entry = 0;
    return locate(key, section, entry) ? &m_sections[section].entries[entry] : nullptr;
}

bool IniFile::contains(const QString& key) const {
    return find(key) != nullptr;
}

bool IniFile::value(const QString& key, QVariant& value) const {
    if (key.isEmpty())
        return false; // QSettings answers no value for the empty key (a line "=x" is its only entry)
    const Entry* entry = find(key);
    if (!entry)
        return false;
    QString text;
    QStringList list;
    if (initext::unescapeValue(entry->rawValue, m_utf8Values, text, list))
        return false; // a list is no value of the system's
    return inivalue::fromText(text, value);
}

void IniFile::setValue(const QString& key, const QVariant& value) {
    const QByteArray rawValue = initext::escapeValue(inivalue::toText(value));
    std::size_t section = 0, entry = 0;
    if (locate(key, section, entry)) {
        m_sections[section].entries[entry].rawValue = rawValue; // the entry a later read finds
        return;
    }
    QString sectionPart, name;
    splitKey(key, sectionPart, name);
    Section& target = m_sections[sectionIndex(sectionPart)];
    const auto same = target.positions.constFind(name);
    if (same != target.positions.constEnd()) {
        target.entries[*same].rawValue = rawValue;
        return;
    }
    auto& entries = target.entries;
    const auto after =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return name < e.name; });
    entries.insert(after, Entry{name, initext::escapeKey(name), rawValue});
    target.positions.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        target.positions.insert(entries[i].name, i);
}

QByteArray IniFile::text() const {
    QByteArray out;
    for (const Section& s : m_sections) {
        if (s.entries.empty())
            continue;
        if (!out.isEmpty())
            out += '\n';
        out += '[' + sectionHeader(s.name) + "]\n";
        for (const Entry& e : s.entries)
            out += e.rawName + '=' + e.rawValue + '\n';
    }
    return out;
}

bool IniFile::save(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = text();
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
