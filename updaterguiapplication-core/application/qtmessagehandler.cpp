/*
 * Binds the shared message writer to standard output, ignoring the context.
 */
#include "application/qtmessagehandler.h"

#include "qtmessageline.h"

void qtMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    writeQtMessageLine(stdout, type, message);
}
