#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;

/// The windowed edition's Qt message handler: a critical message writes "Critical: ", the text and a line
/// end to standard output; a fatal one "Fatal: ", the text and a line end, and then aborts the process.
/// Debug, warning and info messages are dropped. The text is written in the local 8-bit encoding.
void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
