/*
 * Shows report text in a dialog of fixed size and decides at each change whether to scroll to the
 * last line. One flag holds that decision: it is read from the scroll bar before a line is added
 * to a visible window and when the window hides, and it is applied after the text changes and when
 * the window shows.
 */
#include "view/reportview.h"

#include "shared/connectioncheck.h"
#include "shared/editionicon.h"

#include "localization/ilocalizationmanager.h"

#include <QCloseEvent>
#include <QScrollBar>

ReportView::ReportView(ILocalizationManager* localizationManager)
    : QDialog(nullptr)
    , m_localizationManager(localizationManager) {
    ui.setupUi(this);
    resize(714, 540);
    setMinimumSize(714, 540);
    setMaximumSize(714, 540);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ReportClass"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    registry.insert(QStringLiteral("Ok"), ui.Ok);
    registry.insert(QStringLiteral("TextArea"), ui.TextArea);

    ConnectionCheck check;
    check << connect(localizationManager, SIGNAL(languageChanged()), this, SLOT(languageChanged()));
    check << connect(this, &QDialog::accepted, this, &ReportView::closed);
    check << connect(this, &QDialog::rejected, this, &ReportView::closed);
    check.requireAll("Internal signal connection error");

    setWindowIcon(editionIcon());
    setWindowTitle(m_localizationManager->translate(QStringLiteral("ReportWindowTitle"), QString()));
}

ReportView::~ReportView() = default;

void ReportView::languageChanged() {
    retranslate(m_localizationManager);
    setWindowTitle(m_localizationManager->translate(QStringLiteral("ReportWindowTitle"), QString()));
}

void ReportView::setViewModal(bool value) {
    setModal(value);
}

int ReportView::executeView() {
    return executeDialog(this);
}

void ReportView::showView() {
    show();
}

void ReportView::hideView() {
    hide();
}

void ReportView::initTextArea() {
    ui.TextArea->clear();
}

void ReportView::setReportText(QString text) {
    ui.TextArea->setPlainText(text);
    followingEnd = true;
    keepAtEnd();
}

void ReportView::setMessage(QString message) {
    // Where the user has the view now decides (a hidden window keeps where it was when it hid).
    if (isVisible())
        followingEnd = atEnd();
    lines.append(message);
    // The new line is already in the list, so the rebuilt area ends with it. Equality is enough as
    // a test: the list grows by one per call and is emptied at the match.
    if (lines.size() == trimLines) {
        ui.TextArea->clear();
        for (const QString& line : qAsConst(lines))
            ui.TextArea->appendPlainText(line);
        lines.clear();
    } else {
        ui.TextArea->appendPlainText(message);
    }
    keepAtEnd();
}

bool ReportView::atEnd() const {
    const QScrollBar* bar = ui.TextArea->verticalScrollBar();
    // Text that fits without scrolling has value and maximum equal, so it counts as being at the
    // end.
    return bar->value() >= bar->maximum();
}

void ReportView::keepAtEnd() {
    if (!followingEnd)
        return;
    QScrollBar* bar = ui.TextArea->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void ReportView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    keepAtEnd();
}

void ReportView::hideEvent(QHideEvent* event) {
    followingEnd = atEnd();
    QDialog::hideEvent(event);
}

void ReportView::closeEvent(QCloseEvent* event) {
    // The base handler is left out because it would call reject(), and rejected() is connected to
    // closed(), which would then be emitted twice.
    emit closed();
    event->accept();
}
