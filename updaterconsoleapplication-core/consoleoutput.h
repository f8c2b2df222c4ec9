#pragma once

#include <QString>

#include <cstdio>

/// Writes the text as UTF-8 to the stream (standard output or standard error) and flushes it, so that
/// lines of both streams reach a pipe in the order they were written.
void writeConsoleText(std::FILE* stream, const QString& text);
