#pragma once

#include <QString>

namespace oru {
struct IServiceLocator;
}

/// The Base64 text (RFC 4648, "=" padded) of the text's protected bytes, protected through the
/// framework's protection services of the locator. Empty for an empty text, and on failure (no locator,
/// a failed protection); *ok (when given) tells the two apart: true for an empty text, false on failure.
QString protectText(oru::IServiceLocator* locator, const QString& text, bool* ok = nullptr);

/// The text of a protectText result, up to its first zero unit. Empty for an empty text, and on failure
/// (no locator, text that is not Base64, a failed unprotection); *ok as for protectText. Every buffer that
/// held the text in the clear is zeroed before it is freed.
QString unprotectText(oru::IServiceLocator* locator, const QString& text, bool* ok = nullptr);
