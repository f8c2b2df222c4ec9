// Whether a product box of the product dialog shows its name as the user must read it, asked of the box
// as laid out: its text within the box's label rectangle (after the indicator and its spacing, in the
// box's own style and font), the box clear of the other boxes of its group and of the page's scroll bar,
// and the text the whole name of the tool tip or a cut of it that ends in an ellipsis.
#pragma once

#include <QCheckBox>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>

/// An empty text when the box shows its name right, else what is wrong with it.
inline QString productBoxFault(const QCheckBox* box) {
    const QString text = box->text();
    const QString name = box->toolTip();
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = text;
    const QRect label = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const int width = QFontMetrics(box->font()).horizontalAdvance(text);
    if (width > label.width())
        return QStringLiteral("text %1 px wide in a label rectangle of %2").arg(width).arg(label.width());

    for (const QCheckBox* other :
         box->parentWidget()->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != box && other->geometry().intersects(box->geometry()))
            return QStringLiteral("under the box of ") + other->objectName();
    }
    for (QWidget* up = box->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            const int right = box->mapTo(area, QPoint(box->width(), 0)).x();
            const int clear =
                area->width() - 2 * area->frameWidth() - area->verticalScrollBar()->sizeHint().width();
            if (right > clear)
                return QStringLiteral("reaches %1 px under the scroll bar").arg(right - clear);
            break;
        }
    }

    if (text == name)
        return QString();
    for (const QString& ellipsis : {QStringLiteral("\u2026"), QStringLiteral("...")}) {
        if (text.endsWith(ellipsis) && name.startsWith(text.left(text.size() - ellipsis.size())))
            return QString();
    }
    return QStringLiteral("shows \"%1\" for \"%2\" without an ellipsis").arg(text, name);
}
