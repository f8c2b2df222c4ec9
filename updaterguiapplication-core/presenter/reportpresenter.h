#pragma once

#include "presenter/ireportpresenter.h"

class GuiBinding;
class IReportsManager;
class IUpdaterConfigurationModel;
class QPlimbContainer;
class ReportView;

/// The presenter of the report window. While no update runs (file mode, externalMode) opening the
/// window shows the report file as it is at that moment; while an update runs (live mode) the window
/// follows the reports manager's lines, which reach the view in both modes.
///
/// `shown` says that run() opened the window in live mode and it has not been closed since: only such a
/// window is hidden by minimize() (the main window goes into the tray) and brought back by restore()
/// (a click on the tray icon). close() hides the window in either mode.
///
/// GUI thread only; lines appended on engine threads reach the view as queued deliveries, in order.
class ReportPresenter : public IReportPresenter {
    Q_OBJECT
public:
    /// None of the arguments is owned (the container made the view and deletes it with the presenter).
    /// Throws ArgumentException "view", "model", "guiBinding" or "container" for the first null
    /// argument, and RuntimeInitializationException "View signals initialize failed" when the report
    /// lines or the window's closing cannot be followed.
    Q_INVOKABLE ReportPresenter(ReportView* view, IUpdaterConfigurationModel* model, GuiBinding* guiBinding,
                                QPlimbContainer* container);

public slots:
    /// File mode: shows the report file's text. Live mode: shows the window, or activates it when it is
    /// already shown.
    void run() override;
    void languageChanged();
    void setViewModeExternal() override;
    void setViewModeInternal() override;
    void close() override;
    void restore() override;
    void minimize() override;
    /// Empties the window at the start of an update.
    void clearLogWindow();

protected slots:
    void internalViewClosed();

private:
    QPlimbContainer* container;
    ReportView* view;
    IUpdaterConfigurationModel* model;
    GuiBinding* guiBinding;
    IReportsManager* reportsManager = nullptr;
    bool externalMode = true;
    bool shown = false;
};
