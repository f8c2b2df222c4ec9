#pragma once

#include "view/view.h"

#include "ui_reportview.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class ILocalizationManager;
class QCloseEvent;

/// The report window (form "ReportClass", 714 x 540): a read-only text area that shows either a whole
/// text (the report file, setReportText) or the report of a running update, one line per setMessage.
///
/// The live lines are counted since the last trim: when 500 have come, the area is cleared and shows
/// exactly those 500, so it never holds more than 999 appended lines.
///
/// As a log view, the area follows the end: a whole text and every showing of the window open on the
/// last line, and lines that come keep it there while the user has not scrolled up from it (scrolling
/// back to the end follows again).
///
/// Every way of closing the window (OK, Escape, the window's close button) emits closed(). Registry keys
/// "Ok" and "TextArea". GUI thread only.
class ReportView : public QDialog, public View {
    Q_OBJECT
public:
    /// Throws RuntimeInitializationException "Internal signal connection error" when one of its
    /// connections fails (a null manager among them). The manager is not owned.
    Q_INVOKABLE explicit ReportView(ILocalizationManager* localizationManager);
    ~ReportView() override;

    /// Replaces the whole text of the area; the live lines are kept.
    void setReportText(QString text) override;

    Ui::ReportClass ui;

signals:
    void closed();

public slots:
    /// Retranslates the registered widgets and sets the window title.
    void languageChanged() override;
    void setViewModal(bool value) override;
    int executeView() override;
    void showView() override;
    void hideView() override;
    /// Empties the area; the live lines are kept.
    void initTextArea() override;

protected slots:
    /// One report line (see the class comment).
    void setMessage(QString message);

protected:
    /// Emits closed() in place of the dialog's rejection; the window hides.
    void closeEvent(QCloseEvent* event) override;
    /// On the last line while the area follows the end.
    void showEvent(QShowEvent* event) override;
    /// Notes whether the user left the area at its end.
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int trimLines = 500;

    bool atEnd() const;
    /// Shows the last line when the area follows the end.
    void keepAtEnd();

    bool followingEnd = true; ///< the user had not scrolled up from the last line when last asked

    ILocalizationManager* m_localizationManager;
    QStringList lines; ///< live lines received since the last trim
};
