/*
 * Passes Qt's messages to writeQtMessageLine for standard error, or drops them.
 */
#include "qtmessagehandler.h"

#include "qtmessageline.h"

void qtMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    writeQtMessageLine(stderr, type, message);
}

void dropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
