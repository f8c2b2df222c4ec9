// Framework strings from Qt text and back, for the code that meets Qt (the update framework bridge, the
// settings files). Header-only, so the framework itself does not link Qt.
#pragma once

#include "rtl/string.h"
#include "rtl/text_conversion.h"

#include <QByteArray>
#include <QString>

#include <string>

// The QString's text as UTF-8 turned into UTF-16 in a new string without allocator; empty when the
// conversion fails.
inline oru::wstring_t ToOruString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    oru::wstring_t result;
    if (oru::Failed(oru::FromUtf8(utf8.constData(), static_cast<std::size_t>(utf8.size()), result)))
        result.clear();
    return result;
}

// The framework string's UTF-16 text as a QString.
inline QString ToQString(const oru::wstring_t& text) {
    return QString::fromUtf16(text.data(), static_cast<int>(text.size()));
}

// The framework string's text as UTF-8 (through QString: a lone surrogate becomes U+FFFD).
inline std::string ToUtf8String(const oru::wstring_t& text) {
    return ToQString(text).toStdString();
}
