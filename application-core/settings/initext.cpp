/*
 * Converts INI keys and values between QString and the escaped bytes of a line. Keys go through
 * escapeKey and unescapeKey, values through escapeValue and unescapeValue, the latter running a
 * one-use ValueReader that fills the caller's text and list. Writer and reader depend on each
 * other: numeric escapes have no fixed length, so the writer also escapes a hexadecimal digit that
 * follows one, and it quotes the outer blanks that the reader would drop. No input is rejected: a
 * malformed escape stays as plain text in a key and is dropped in a value.
 */
#include "settings/initext.h"

#include <QTextCodec>

namespace initext {
namespace {

const char upperHex[] = "0123456789ABCDEF";

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The escape letters of the value text and the characters they stand for.
char escapedCharacter(char letter) {
    switch (letter) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return letter;
    // 0 means "no letter escape". "\0" is not in this table, so readEscape takes it as an octal
    // number.
    default:
        return 0;
    }
}

// Reads a value's text; a small state machine over the bytes.
class ValueReader {
public:
    // Keeps references to all but the flag, so the arguments must outlive the reader. The position
    // starts at 0 and is not reset, so an object is good for one read().
    ValueReader(const QByteArray& raw, bool utf8, QString& text, QStringList& list)
        : m_raw(raw)
        , m_utf8(utf8)
        , m_text(text)
        , m_list(list) {}

    bool read() {
        m_text.clear();
        m_list.clear();
        skipBlanks();
        m_chopLimit = 0;
        const bool chop = readItems();
        if (chop && !m_quoted)
            chopTrailingBlanks();
        // The last item has no comma after it and is added here, even when empty: "a," gives "a"
        // and "". For a list, m_text still holds that last item.
        if (m_isList)
            m_list.append(m_text);
        return m_isList;
    }

private:
    void skipBlanks() {
        while (m_i < m_raw.size() && (m_raw[m_i] == ' ' || m_raw[m_i] == '\t'))
            ++m_i;
    }

    // Works on the decoded text and stops at m_chopLimit, so a blank that came from an escape
    // survives: "a\x20 " keeps the escaped blank and loses the plain one.
    void chopTrailingBlanks() {
        int n = m_text.size();
        while (n > m_chopLimit && isBlank(m_text[n - 1]))
            --n;
        m_text.truncate(n);
    }

    void appendCode(std::uint32_t code) { m_text += QChar(static_cast<ushort>(code & 0xFFFF)); }

    // Digits of a "\x" or octal escape; the code takes the low 16 bits, as QChar does.
    void readNumber(std::uint32_t code, int base) {
        // Takes as many digits as follow, with no upper limit. Unsigned wrap-around leaves the low
        // 16 bits right: "\x12345" gives 0x2345.
        for (; m_i < m_raw.size(); ++m_i) {
            const int digit = base == 16 ? hexDigit(m_raw[m_i]) : m_raw[m_i] - '0';
            if (digit < 0 || digit >= base)
                break;
            code = code * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        }
        appendCode(code);
        m_chopLimit = m_text.size();
    }

    // An escape after its backslash; false when the text ends inside it (the value then ends without
    // its trailing blanks being dropped, as QSettings reads it).
    bool readEscape() {
        if (m_i >= m_raw.size())
            return false;
        const char letter = m_raw[m_i++];
        if (const char c = escapedCharacter(letter)) {
            m_text += QLatin1Char(c);
            m_chopLimit = m_text.size();
            return true;
        }
        // Without a digit after it, the "x" is dropped like an unknown letter and the next byte is
        // read normally: "\xzz" gives "zz".
        if (letter == 'x') {
            if (m_i >= m_raw.size())
                return false;
            if (hexDigit(m_raw[m_i]) >= 0) {
                readNumber(0, 16);
                return true;
            }
        } else if (letter >= '0' && letter <= '7') {
            readNumber(static_cast<std::uint32_t>(letter - '0'), 8);
            return true;
        } else if (letter == '\n' || letter == '\r') {
            // an escaped line end continues the value; \r\n and \n\r count as one
            if (m_i < m_raw.size()) {
                const char next = m_raw[m_i];
                if ((next == '\n' || next == '\r') && next != letter)
                    ++m_i;
            }
        } // any other escaped character is dropped
        m_chopLimit = m_text.size();
        return true;
    }

    // A run is decoded in one piece. The bytes that end it are ASCII, which never occur inside a
    // multi-byte UTF-8 sequence, so they cannot split a character.
    void appendRun(int from, int to) {
        if (m_utf8) {
            static QTextCodec* const codec = QTextCodec::codecForName("UTF-8");
            m_text += codec->toUnicode(m_raw.constData() + from, to - from);
        } else {
            m_text += QString::fromLatin1(m_raw.constData() + from, to - from);
        }
    }

    // The items of the value; false when an escape was cut by the end of the text.
    bool readItems() {
        while (m_i < m_raw.size()) {
            const char c = m_raw[m_i];
            if (c == '\\') {
                ++m_i;
                if (!readEscape())
                    return false;
            } else if (c == '"') {
                ++m_i;
                m_quoted = true;
                m_inQuotes = !m_inQuotes;
                // Only a closing quote skips the blanks after it; those before an opening quote
                // stay. So x "a" "b" gives "x ab".
                if (!m_inQuotes) {
                    skipBlanks();
                    m_chopLimit = m_text.size();
                }
            } else if (c == ',' && !m_inQuotes) {
                if (!m_quoted)
                    chopTrailingBlanks();
                m_isList = true;
                m_list.append(m_text);
                m_text.clear();
                m_quoted = false;
                ++m_i;
                skipBlanks();
                m_chopLimit = 0;
            } else {
                // Starts one byte further on because the current byte may be a comma inside
                // quotes, which is plain text here; this also guarantees that the loop advances.
                int end = m_i + 1;
                while (end < m_raw.size() && m_raw[end] != '\\' && m_raw[end] != '"' && m_raw[end] != ',')
                    ++end;
                appendRun(m_i, end);
                m_i = end;
            }
        }
        return true;
    }

    const QByteArray& m_raw;
    const bool m_utf8;
    QString& m_text;
    QStringList& m_list;
    int m_i = 0;
    // Length of the start of m_text that trimming must not touch; back to 0 for each item.
    int m_chopLimit = 0;
    bool m_isList = false;
    bool m_inQuotes = false;
    // Set by the first quote of an item and kept after the quote closes, unlike m_inQuotes; it
    // turns off trimming for the whole item.
    bool m_quoted = false;
};

} // namespace

// Works on UTF-16 units: 0xE9 becomes "%E9", 0x20AC becomes "%U20AC", and a surrogate pair two
// "%U" escapes. A literal '\' or '%' is escaped as well ("%5C", "%25"), so that in the output '\'
// stands only for '/'.
QByteArray escapeKey(const QString& key) {
    QByteArray out;
    out.reserve(key.size());
    for (const QChar qc : key) {
        const ushort c = qc.unicode();
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += upperHex[c >> 4];
            out += upperHex[c & 0xF];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += upperHex[(c >> shift) & 0xF];
        }
    }
    return out;
}

QString unescapeKey(const QByteArray& raw) {
    QString out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c == '%' && i + 1 < raw.size()) {
            const bool wide = raw[i + 1] == 'U';
            const int first = i + (wide ? 2 : 1);
            const int digits = wide ? 4 : 2;
            if (first + digits <= raw.size()) {
                // The digits are read as QSettings reads them, by QByteArray::toInt: blanks around them,
                // a sign and a "0x" are taken too ("%4 " is the character 4, the blank included).
                bool ok = false;
                const int code = raw.mid(first, digits).toInt(&ok, 16);
                if (ok) {
                    out += QChar(static_cast<ushort>(code));
                    i = first + digits;
                    continue;
                }
            }
        }
        // Also reached by a '%' without usable digits, which stays as it is: "%zz" reads as "%zz".
        out += QLatin1Char(c);
        ++i;
    }
    return out;
}

QByteArray escapeValue(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 2);
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const QChar qc : text) {
        const ushort c = qc.unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        // The flag stays set after an escaped digit, since that escape would swallow the next
        // digit too: 0xE9 followed by "ab" becomes "\xe9\x61\x62". The test for c < 0x80 comes
        // before the cast, which would otherwise turn 0x141 into 'A'.
        if (escapeNextIfDigit && c < 0x80 && hexDigit(static_cast<char>(c)) >= 0) {
            out += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(c);
            break;
        default:
            if (c <= 0x1F || c >= 0x7F) {
                out += "\\x" + QByteArray::number(c, 16);
                escapeNextIfDigit = true;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    // Unquoted, a ';' would end the line, a ',' would start a list and outer blanks would be lost.
    // Looking for spaces is enough, as a tab is already "\t". Empty text stays empty, and the size
    // test keeps front() and back() off an empty array.
    if (needsQuotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' ')))
        return '"' + out + '"';
    return out;
}

bool unescapeValue(const QByteArray& raw, bool utf8, QString& text, QStringList& list) {
    return ValueReader(raw, utf8, text, list).read();
}

} // namespace initext
