#pragma once

#include <QPushButton>
#include <QString>

/// The button of one catalogue page in the product dialog's left column. Its own class name lets the
/// dialog's style sheet and the dialog's text rule (ApplicationsView::setWidgetText) tell it from a plain
/// push button.
///
/// The button keeps the page it opens, its caption (the translated text without the count), the number
/// of chosen products of its page and its page index (the order in which the pages were added).
class PageSwitchButton : public QPushButton {
    Q_OBJECT
public:
    PageSwitchButton(QString pageName, int pageIndex, QWidget* parent);

    QString pageName() const { return m_pageName; }
    int pageIndex() const { return m_pageIndex; }
    QString caption() const { return m_caption; }
    void setCaption(QString caption) { m_caption = caption; }
    int checkedCount() const { return m_checkedCount; }
    void setCheckedCount(int count) { m_checkedCount = count; }

signals:
    /// The button was clicked; `button` is the button itself.
    void btnclicked(QWidget* button);

protected slots:
    void onClicked();

protected:
    /// Draws the button as its style does, but with its text word-wrapped: the product dialog makes a
    /// button as many lines tall as its caption needs, and a push button draws one line only.
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_pageName;
    QString m_caption;
    int m_checkedCount = 0;
    int m_pageIndex;
};
