/*
 * Appends a slash to a text, and formats printf-style text by retrying with a growing buffer.
 */
#include "common/textutilities.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <vector>

QString appendSlash(QString text) {
    return text + QLatin1Char('/');
}

std::string formatText(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vector<char> buffer(64);
    int written = 0;
    for (;;) {
        // Each attempt consumes an argument list, so every retry formats from a fresh copy.
        std::va_list attempt;
        va_copy(attempt, arguments);
        written = std::vsnprintf(buffer.data(), buffer.size(), format, attempt);
        va_end(attempt);
        // vsnprintf returns the length needed without the NUL, so a result equal to the buffer
        // size is still cut off: 64 characters do not fit into 64 bytes and are formatted again
        // with 320.
        if (written < 0 || static_cast<std::size_t>(written) < buffer.size())
            break;
        buffer.resize(buffer.size() + 256);
    }
    va_end(arguments);
    if (written < 0)
        throw std::runtime_error("Cannot format text");
    return std::string(buffer.data());
}
