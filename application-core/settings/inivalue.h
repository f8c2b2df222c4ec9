#pragma once

#include <QString>
#include <QVariant>

/// The text forms of setting values in INI files, as QSettings writes them for the value types the
/// settings hold (text, integers, bools, QTime, QDateTime).
///
/// Qt's INI format marks non-text values with forms such as "@Variant(...)", "@DateTime(...)" and
/// "@ByteArray(...)", which QSettings decodes with QDataStream, so a crafted value could make it build
/// any type, of any claimed size. These values are read by this system itself and never decoded that
/// way: plain text stays text, and of the marked forms only those this system writes are read, each
/// checked byte by byte against its one layout: a QTime ("@Variant(" with type 15 and the milliseconds
/// of the day) and a QDateTime ("@DateTime(" with type 16, Julian day, milliseconds and the time spec
/// local time, UTC or an offset from UTC).
namespace inivalue {

/// The text that QSettings writes for the value (before the INI escapes of initext::escapeValue): text,
/// numbers and bools as their text ("@String(...)" for a text holding a NUL, a leading '@' doubled),
/// times and date-times in their binary forms. A date-time in a named time zone is written as the
/// same moment with its offset from UTC.
QString toText(const QVariant& value);

/// The value of a text read from a file: true with the text itself (QString), or the text of
/// "@@..." and "@String(...)", or the QTime or QDateTime of the forms above; false for every other
/// marked form (the value cannot be read, `value` is unchanged).
bool fromText(const QString& text, QVariant& value);

} // namespace inivalue
