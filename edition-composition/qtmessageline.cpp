/*
 * Writes critical and fatal Qt messages to a stream as prefixed lines and ends the process after a
 * fatal one.
 */
#include "qtmessageline.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

namespace {

void writeLine(std::FILE* stream, const char* prefix, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    std::fputs(prefix, stream);
    // Writing by byte count, not up to a terminator, keeps a text with a NUL inside whole.
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void writeQtMessageLine(std::FILE* stream, QtMsgType type, const QString& message) {
    switch (type) {
    case QtCriticalMsg:
        writeLine(stream, "Critical: ", message);
        break;
    case QtFatalMsg:
        writeLine(stream, "Fatal: ", message);
        std::abort();
    default:
        break;
    }
}
