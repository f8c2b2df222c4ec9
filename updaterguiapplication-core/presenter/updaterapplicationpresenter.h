#pragma once

#include "presenter/iupdaterapplicationpresenter.h"

#include "common/iclock.h"
#include "qplimbpointer.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <memory>

class GuiBinding;
class IAboutPresenter;
class IApplicationsPresenter;
class IEulaPresenter;
class ILocalizationManager;
class IOrvPresenter;
class IReportPresenter;
class IReportsManager;
class ISettingsPresenter;
class IShedulerPresenter;
class ITrayIconView;
class IUpdateProcessor;
class IUpdaterConfigurationModel;
class QCloseEvent;
class QPlimbContainer;
class UpdaterView;

/// The presenter of the main window and the hub of the windowed edition. Its construction resolves the
/// seven dialog presenters, has the agreements answered (showing the agreement dialogs when a fact is
/// missing), binds settings to the main window's widgets, wires the main window, the tray icon, the
/// dialog presenters, the scheduler, the update processor and the updatable-configuration manager,
/// loads the settings file and starts the 100 ms single-instance restore timer.
///
/// Schedule texts are built at the time of its clock (setClock()). GUI thread only; the processor's
/// signals from engine threads arrive queued.
class UpdaterApplicationPresenter : public IUpdaterApplicationPresenter {
    Q_OBJECT
public:
    /// None of the arguments is owned. Throws ArgumentException with the name of a null argument
    /// ("updaterView", "guiBinding", "model", "container", "localizationManager"; the tray view is
    /// always supplied), RuntimeInitializationException "UpdaterApplicationPresenter signals initialize
    /// failed" or "no locale_ui.ini file", oru::SystemException from the agreements check, and what the
    /// container, the dialogs and the update processor throw.
    Q_INVOKABLE UpdaterApplicationPresenter(UpdaterView* updaterView, ITrayIconView* trayIconView,
                                            IUpdaterConfigurationModel* model, GuiBinding* guiBinding,
                                            ILocalizationManager* localizationManager,
                                            QPlimbContainer* container);
    /// Releases the dialog presenters in reverse order (Orv first, scheduler last).
    ~UpdaterApplicationPresenter() override;

    /// Shows the main window with fresh texts.
    void run() override;

    /// The clock of the schedule texts; null restores the real clock. Not owned.
    void setClock(const IClock* clock);

public slots:
    void start();
    /// Saves the view settings, hides the tray icon and closes the main window for good; while an update
    /// runs the user is asked first, and "No" leaves the tray icon and closing to the tray as they were.
    void close();
    void stop();
    void saveSettings();
    void languageSetRequest();

protected slots:
    void updateComponentList();
    void updateShedulerText();
    void trayIconToConfigurationMode();
    void trayIconToDownloadingMode();
    void viewCloseRequest(QCloseEvent* event);
    void updateSettings();
    void restoreFromTray();
    void initElements();
    void restoreTimerProcess();
    void showMessageNoLocaleFile(QString localeFileName);
    void saveViewSettings();
    void setReportOpenString();
    void reloadSettings();
    void showTrpcLastUpdateDate(uint date);

private:
    // Construction steps.
    void checkEula();
    void checkOrv();
    void bindAllSettings();
    void bindSettings(QObject* settings);
    void connectSignals();

    // Operations.
    void askStopDownloadingAndExit(QCloseEvent* event);
    void closeWindows();
    void applyReportSettings();
    void applyTrayIconSetting();

    // Text builders.
    QString translate(const QString& key) const;
    QString lastUpdateText() const;
    QString lastUpdateMessageText(uint date) const;
    QString shedulerStateText();
    QString nextStartText();
    QString weekdaysText();
    void fillWeekdayLists();
    QString nextWeekdayName(const QDateTime& now) const;

    UpdaterView* updaterView;
    IUpdaterConfigurationModel* model;
    QPlimbContainer* container;
    ILocalizationManager* localizationManager;
    IReportsManager* reportsManager = nullptr;
    GuiBinding* guiBinding;
    ITrayIconView* trayIconView;
    bool minimizeOnClose = false;
    bool downloading = false;
    bool exitTakenBack = false; // the last question of a running update was answered "No"
    QList<bool> weekdaySelected;
    QList<QString> weekdayNames;
    QTimer restoreTimer;
    QString storedLastUpdateText;
    QString storedStateText;
    QString storedNextStartText;
    const IClock* clock = &systemClock();

    // Released in reverse order by the destructor.
    std::unique_ptr<QPlimbPointer<IShedulerPresenter>> shedulerPresenter;
    std::unique_ptr<QPlimbPointer<IApplicationsPresenter>> applicationsPresenter;
    std::unique_ptr<QPlimbPointer<ISettingsPresenter>> settingsPresenter;
    std::unique_ptr<QPlimbPointer<IReportPresenter>> reportPresenter;
    std::unique_ptr<QPlimbPointer<IAboutPresenter>> aboutPresenter;
    std::unique_ptr<QPlimbPointer<IEulaPresenter>> eulaPresenter;
    std::unique_ptr<QPlimbPointer<IOrvPresenter>> orvPresenter;
};
