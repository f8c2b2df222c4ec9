#include "application/qtmessagehandler.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

// Flushed at once: standard output is fully buffered in a pipe, and a fatal message aborts.
void writeLine(const char* prefix, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    std::fputs(prefix, stdout);
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

void qtMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    switch (type) {
    case QtCriticalMsg:
        writeLine("Critical: ", message);
        break;
    case QtFatalMsg:
        writeLine("Fatal: ", message);
        std::abort();
    default:
        break;
    }
}
