/*
 * Opens and hides the report window in one of two modes. The constructor connects the reports
 * manager's appended lines to the view once, so switching the mode moves no connection and only
 * changes what the next run() does: load the file's text, or show the view as it stands.
 */
#include "presenter/reportpresenter.h"

#include "anytag.h"
#include "presenter/requirearguments.h"
#include "shared/connectioncheck.h"
#include "view/reportview.h"

#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "reports/ireportsmanager.h"

#include <QFile>

namespace {

// The report file's text, decoded as UTF-8; empty when it cannot be read. A missing file is created
// empty. The file is only read: a report the user may read but not write still shows.
QString readReportFile(const QString& fileName) {
    QFile file(fileName);
    // The temporary QFile closes again at the end of the statement. Append keeps the content if
    // another writer created the file after the existence check.
    if (!file.exists() && !fileName.isEmpty())
        QFile(fileName).open(QIODevice::WriteOnly | QIODevice::Append);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

ReportPresenter::ReportPresenter(ReportView* view, IUpdaterConfigurationModel* model, GuiBinding* guiBinding,
                                 QPlimbContainer* container)
    : container(container)
    , view(view)
    , model(model)
    , guiBinding(guiBinding) {
    // Has to stand before the resolve below, which would otherwise be called on a null container.
    requireArguments(
        {{"view", view}, {"model", model}, {"guiBinding", guiBinding}, {"container", container}});

    reportsManager = container->resolve<IReportsManager>(anyTag());
    ConnectionCheck check;
    check << connect(reportsManager, SIGNAL(appendedReport(QString)), view, SLOT(setMessage(QString)));
    check << connect(view, &ReportView::closed, this, &ReportPresenter::internalViewClosed);
    check.requireAll("View signals initialize failed");
    view->setViewModal(false);
}

void ReportPresenter::run() {
    if (externalMode) {
        QPlimbPointer<IReportsManager> reports(container, anyTag());
        view->setReportText(readReportFile(reports->reportFileName()));
        view->showView();
    } else if (shown) {
        view->activateWindow();
    } else {
        view->showView();
        shown = true;
    }
}

void ReportPresenter::languageChanged() {
    view->languageChanged();
}

void ReportPresenter::setViewModeExternal() {
    externalMode = true;
}

void ReportPresenter::setViewModeInternal() {
    externalMode = false;
}

void ReportPresenter::close() {
    view->hideView();
    shown = false;
}

void ReportPresenter::restore() {
    if (shown)
        view->showView();
}

void ReportPresenter::minimize() {
    // The flag stays true while the window is hidden here, which is how restore() knows that it
    // may bring the window back.
    if (shown)
        view->hideView();
}

void ReportPresenter::clearLogWindow() {
    view->initTextArea();
}

void ReportPresenter::internalViewClosed() {
    shown = false;
}
