#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The escapes of Qt's INI format as QSettings writes and reads them (IniFormat), for the system's own
/// reader and writer of INI files (see IniFile). Only the text is handled here: no value is ever turned
/// into anything but text.
namespace initext {

/// A key or section name as QSettings writes it: letters, digits, '_', '-' and '.' as they are, '/' as
/// '\', other characters up to 0xFF as "%XX" and above as "%UXXXX" (upper-case hexadecimal digits).
QByteArray escapeKey(const QString& key);
/// The reverse, as QSettings reads it: each byte is a Latin-1 character unless it is part of an escape.
QString unescapeKey(const QByteArray& raw);

/// A text value as QSettings writes it without a codec: the C escapes \0 \a \b \f \n \r \t \v \" \\,
/// other characters below 0x20 or from 0x7F up as "\x" and lower-case hexadecimal digits (a hexadecimal
/// digit right after such an escape is escaped too), and the whole in double quotes when it holds ';',
/// ',' or '=' or begins or ends with a blank.
QByteArray escapeValue(const QString& text);

/// A value's text between '=' and the end of its line, read as QSettings reads it: leading blanks are
/// skipped, unquoted trailing blanks dropped, quotes removed, escapes resolved; an unquoted ',' makes
/// the value a list (true, with the items in `list`), else the text is in `text`. Runs of plain bytes
/// are UTF-8 with `utf8`, else Latin-1.
bool unescapeValue(const QByteArray& raw, bool utf8, QString& text, QStringList& list);

} // namespace initext
