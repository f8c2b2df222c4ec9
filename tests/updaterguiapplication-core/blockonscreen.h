// Whether a block of a text area is on screen whole, in the area as laid out.
#pragma once

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

inline bool blockOnScreen(const QPlainTextEdit* area, const QTextBlock& block) {
    return area->viewport()->rect().contains(area->cursorRect(QTextCursor(block)));
}
