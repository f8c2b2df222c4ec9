#include "view/reportview.h"

#include "shared/connectioncheck.h"
#include "shared/editionicon.h"

#include "localization/ilocalizationmanager.h"

#include <QCloseEvent>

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
}

void ReportView::setMessage(QString message) {
    lines.append(message);
    if (lines.size() == trimLines) {
        ui.TextArea->clear();
        for (const QString& line : qAsConst(lines))
            ui.TextArea->appendPlainText(line);
        lines.clear();
    } else {
        ui.TextArea->appendPlainText(message);
    }
}

void ReportView::closeEvent(QCloseEvent* event) {
    emit closed();
    event->accept();
}
