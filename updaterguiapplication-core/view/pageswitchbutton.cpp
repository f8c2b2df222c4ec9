/*
 * Draws a push button with wrapped text and re-emits its click with the button as the argument, so
 * one slot can serve several buttons and ask the sender for its page. Painting goes from bevel to
 * icon to text, and the text gets what the icon leaves of the contents rectangle.
 */
#include "view/pageswitchbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

const int iconTextSpacing = 4; // as the push button's own drawing leaves

} // namespace

PageSwitchButton::PageSwitchButton(QString pageName, int pageIndex, QWidget* parent)
    : QPushButton(parent)
    , m_pageName(pageName)
    , m_pageIndex(pageIndex) {
    connect(this, &QPushButton::clicked, this, &PageSwitchButton::onClicked);
}

void PageSwitchButton::onClicked() {
    emit btnclicked(this);
}

void PageSwitchButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (!option.icon.isNull()) {
        // In colour also on the disabled button, which stands for the page shown.
        const QPixmap pixmap = option.icon.pixmap(option.iconSize);
        // A pixmap counts device pixels, the painter logical units: 32 pixels at ratio 2 take 16
        // units, so the text starts 20 units in.
        const QSize drawn = pixmap.size() / pixmap.devicePixelRatio();
        painter.drawPixmap(contents.left(), contents.top() + (contents.height() - drawn.height()) / 2,
                           pixmap);
        contents.setLeft(contents.left() + drawn.width() + iconTextSpacing);
    }
    painter.drawItemText(contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, option.palette,
                         isEnabled(), option.text, QPalette::ButtonText);
}
