#pragma once

#include <QString>
#include <string>

/// A copy of text with "/" appended (always, also when it already ends with one).
QString appendSlash(QString text);

/// printf-style formatting into a std::string of any length: formats into 64 bytes and, while that is
/// too small, into a buffer 256 bytes larger than the previous one. Throws std::runtime_error
/// "Cannot format text" when the format or an argument cannot be formatted at all.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
