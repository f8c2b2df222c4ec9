#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;

/// The console edition's first Qt message handler: a critical message writes "Critical: ", the text and a
/// line end to standard error; a fatal one "Fatal: ", the text and a line end, and then aborts the
/// process. Other messages are dropped. The text is written in the local 8-bit encoding.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

/// The handler that drops every message (installed once the application object exists).
void dropQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);
