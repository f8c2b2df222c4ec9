#pragma once

#include <QtGlobal>

#include <cstdio>

class QString;

/// What both editions do with a Qt message before their application object exists: a critical message
/// writes "Critical: ", the text and a line end to the stream; a fatal one "Fatal: ", the text and a line
/// end, and then aborts the process. Other messages are dropped. The text is written in the local 8-bit
/// encoding and flushed at once (a pipe buffers fully, and a fatal message aborts).
void writeQtMessageLine(std::FILE* stream, QtMsgType type, const QString& message);
