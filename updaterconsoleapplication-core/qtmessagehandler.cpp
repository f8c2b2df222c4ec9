#include "qtmessagehandler.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

void writeLine(const char* prefix, const QString& message) {
    const QByteArray text = message.toLocal8Bit();
    std::fputs(prefix, stderr);
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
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

void dropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
