// The main presenter's construction and wiring.
#include "presenter/updaterapplicationpresenter.h"

#include "anytag.h"
#include "presenter/iaboutpresenter.h"
#include "presenter/iapplicationspresenter.h"
#include "presenter/ieulapresenter.h"
#include "presenter/iorvpresenter.h"
#include "presenter/ireportpresenter.h"
#include "presenter/isettingspresenter.h"
#include "presenter/ishedulerpresenter.h"
#include "presenter/settingvalue.h"
#include "shared/connectioncheck.h"
#include "shared/editionicon.h"
#include "view/agreementsrecord.h"
#include "view/guibinding.h"
#include "view/itrayiconview.h"
#include "view/updaterview.h"

#include "common/argumentexception.h"
#include "common/runtimeinitializationexception.h"
#include "configuration/iupdatableconfigmanager.h"
#include "localization/ilocalizationmanager.h"
#include "qplimbcontainer.h"
#include "reports/ireportsmanager.h"
#include "scheduler/iupdatessheduler.h"
#include "settings/additionalsettings.h"
#include "settings/agreementsettings.h"
#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "settings/componentsettings.h"
#include "settings/connectionsettings.h"
#include "settings/directoriessettings.h"
#include "settings/downloadingsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/idefaultsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/objectproperties.h"
#include "settings/reportsettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/settingsfile.h"
#include "settings/shedulersettings.h"
#include "settings/updatessourcesettings.h"
#include "updateobjects/updateobjectmanager.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QSystemTrayIcon>

namespace {

// Constructs the main window's presenter step by step and takes it down again. The constructor
// resolves the dialog presenters, checks its arguments, settles the agreements, binds widgets and
// connects signals, and then loads the settings file into a model that is already wired up. The
// model's settings groups are the shared state: widgets are bound to them by property name, and
// the connected slots read and save them. The order of the steps is part of the contract, because
// later ones use the holders, the reports manager and the loaded values that earlier ones provide.
const char sourceFile[] = "updaterapplicationpresenter";
// Interval at which restoreTimerProcess() polls shared memory; it bounds how long a request to
// show the window waits, about a tenth of a second while the event loop is free.
const int restoreMilliseconds = 100;

// Puts the container's pointer on the heap, so that its release can be ordered by hand with
// reset() or release() instead of being tied to a scope.
template <class T>
std::unique_ptr<QPlimbPointer<T>> resolveHolder(QPlimbContainer* container) {
    return std::make_unique<QPlimbPointer<T>>(container, anyTag());
}

} // namespace

UpdaterApplicationPresenter::UpdaterApplicationPresenter(
    UpdaterView* updaterView, ITrayIconView* trayIconView, IUpdaterConfigurationModel* model,
    GuiBinding* guiBinding, ILocalizationManager* localizationManager, QPlimbContainer* container)
    : updaterView(updaterView)
    , model(model)
    , container(container)
    , localizationManager(localizationManager)
    , guiBinding(guiBinding)
    , trayIconView(trayIconView) {
    // Decision: without a container there is nothing to resolve from; the check below then names the
    // first null argument, as it does when the container is there.
    if (container) {
        // Resolving comes before the null checks, so with a container present an exception from
        // here wins over the ArgumentException for, say, a null view.
        shedulerPresenter = resolveHolder<IShedulerPresenter>(container);
        applicationsPresenter = resolveHolder<IApplicationsPresenter>(container);
        settingsPresenter = resolveHolder<ISettingsPresenter>(container);
        reportPresenter = resolveHolder<IReportPresenter>(container);
        aboutPresenter = resolveHolder<IAboutPresenter>(container);
        eulaPresenter = resolveHolder<IEulaPresenter>(container);
        orvPresenter = resolveHolder<IOrvPresenter>(container);
    }

    // A throw from here on skips the destructor, but the holders are still destroyed in reverse
    // order of declaration, which is the order the destructor uses.
    if (!updaterView)
        throw ArgumentException("updaterView");
    if (!guiBinding)
        throw ArgumentException("guiBinding");
    if (!model)
        throw ArgumentException("model");
    if (!container)
        throw ArgumentException("container");
    if (!localizationManager)
        throw ArgumentException("localizationManager");

    // Both checks need just the container and the dialog holders, and they finish before this
    // constructor binds or loads any setting.
    checkEula();
    checkOrv();

    auto fileManager = resolveHolder<IConfigurationFileManager>(container);
    auto processor = resolveHolder<IUpdateProcessor>(container);

    // Binding and connecting precede the load, so that values changed by the load can reach the
    // widgets through bindings that already exist.
    bindAllSettings();
    connectSignals();

    auto defaults = resolveHolder<IDefaultSettings>(container);
    loadSettingsFile(fileManager->data(), model, (*fileManager)->settingsFilePath(), defaults->data(),
                     (*processor)->GetServiceLocator());

    // Has to be set before updateSettings(), which dereferences it in applyReportSettings(); until
    // here it is null.
    reportsManager = container->resolve<IReportsManager>(anyTag());
    downloading = false;

    updaterView->setWindowIcon(editionIcon());

    // Needs the loaded values: it fills the component list, configures the reports, sets the tray
    // icon and reads minimizeOnClose. setReportOpenString() likewise looks at the report file name
    // that the load provides.
    updateSettings();
    setReportOpenString();

    // Where the desktop has no notification area the edition runs without the icon and says so once.
    if (boolSetting(model->additionalSettings()->AddIconToTray()) &&
        !QSystemTrayIcon::isSystemTrayAvailable())
        UpdateObjectManager::logLine(reportsManager,
                                     QStringLiteral("No system tray: the tray icon is not shown"),
                                     QStringLiteral("Gui"));

    // The timer repeats because each tick looks at the segment once. Ticks are delivered by the
    // event loop, so the first one comes after control has returned to it.
    restoreTimer.setInterval(restoreMilliseconds);
    restoreTimer.setSingleShot(false);
    restoreTimer.start();

    // The timer is running and the signals are connected by now; if this throws, the destructors
    // of the timer member and the QObject base undo both.
    if (!localizationManager->hasUiFile())
        throw RuntimeInitializationException("no locale_ui.ini file");

    // updateFinishedWithError also writes its text into ReturnCodeDesc, so a description kept in
    // the settings is shown again at the next start. An empty one leaves the view untouched.
    const QString returnCode = model->additionalSettings()->ReturnCodeDesc()->variant().toString();
    if (!returnCode.isEmpty())
        updaterView->setCodeSucs(returnCode);

    // A stored value that does not convert to a time gives a null QTime, which is invalid; it
    // becomes 00:00:00 in the model itself, so the next save of the schedule group writes
    // midnight.
    BindableTime* time = model->shedulerSettings()->Time();
    if (!time->variant().toTime().isValid())
        time->setValue(QTime(0, 0, 0, 0));

    minimizeOnClose = boolSetting(model->additionalSettings()->MinimizeProgramUponTermination());
    if (boolSetting(model->additionalSettings()->AddIconToTray()))
        trayIconView->toConfigurationMode();

    // Given back in the reverse of the order in which they were resolved; leaving the scope
    // through an exception has the same effect.
    defaults->release();
    processor->release();
    fileManager->release();
}

// Resetting in the body, not leaving it to member destruction, lets the dialog presenters go while
// the other members and this object's slots are still intact.
UpdaterApplicationPresenter::~UpdaterApplicationPresenter() {
    orvPresenter.reset();
    eulaPresenter.reset();
    aboutPresenter.reset();
    reportPresenter.reset();
    settingsPresenter.reset();
    applicationsPresenter.reset();
    shedulerPresenter.reset();
}

// The member starts at the system clock and never becomes null here, so readers can dereference it
// unchecked. The parameter hides the member, hence the this->.
void UpdaterApplicationPresenter::setClock(const IClock* clock) {
    this->clock = clock ? clock : &systemClock();
}

// One dialog covers both facts: with the eula accepted but the privacy policy not, it still runs.
// Each query's result goes through AgreementsRecord::check() with its source position, so a failed
// query is not taken for a refusal.
void UpdaterApplicationPresenter::checkEula() {
    AgreementsRecord agreements(container, sourceFile, __LINE__);
    bool eula = false;
    AgreementsRecord::check(agreements->GetEula(&eula), sourceFile, __LINE__,
                            u"Can't get eula acceptance fact");
    bool privacyPolicy = false;
    AgreementsRecord::check(agreements->GetPrivacyPolicy(&privacyPolicy), sourceFile, __LINE__,
                            u"Can't get privacy policy acceptance fact");
    if (!eula || !privacyPolicy)
        (*eulaPresenter)->run();
    // Reached with or without the dialog, so the processor registers the agreements on each start
    // that gets this far.
    agreements.processor()->registerAgreementsInfo();
}

// Unlike checkEula(), this asks whether an answer was set, not what the answer was. It takes its
// own record, after the one in checkEula() has gone out of scope.
void UpdaterApplicationPresenter::checkOrv() {
    AgreementsRecord agreements(container, sourceFile, __LINE__);
    bool orvWasSet = false;
    AgreementsRecord::check(agreements->GetOrvWasSet(&orvWasSet), sourceFile, __LINE__,
                            u"Can't get the fact that orv agreement was set");
    if (!orvWasSet)
        (*orvPresenter)->run();
    agreements.processor()->registerAgreementsInfo();
}

// The schedule group is left out on purpose: ShedulerPresenter binds its own working copy to its
// dialog and changes the model's group only when the dialog is accepted.
void UpdaterApplicationPresenter::bindAllSettings() {
    bindSettings(model->componentSettings());
    bindSettings(model->connectionSettings());
    bindSettings(model->sensitiveConnectionSettings());
    bindSettings(model->updatesSourceSettings());
    bindSettings(model->directoriesSettings());
    bindSettings(model->additionalSettings());
    bindSettings(model->reportSettings());
    bindSettings(model->downloadingSettings());
    bindSettings(model->agreementSettings());
}

// A property and a widget belong together when their names are equal. For a property without a
// registered widget, value() returns null and the property is skipped, so a misspelt name leaves a
// widget unbound without an error.
void UpdaterApplicationPresenter::bindSettings(QObject* settings) {
    const QMap<QString, QWidget*> widgets = updaterView->registeredWidgets();
    for (const QString& name : objectPropertyNames(settings)) {
        if (QWidget* widget = widgets.value(name))
            guiBinding->bind(widget, settings, name);
    }
}

// SIGNAL and SLOT are matched as text at run time, so a renamed slot or changed parameter type
// still compiles and makes connect() return false. The check collects these results, and
// requireAll() turns a failure into an exception at startup.
void UpdaterApplicationPresenter::connectSignals() {
    ConnectionCheck check;
    // Plain QObject pointers are enough, since the text-based connect() looks the names up in the
    // object's actual class.
    QObject* scheduler = shedulerPresenter->data();
    QObject* applications = applicationsPresenter->data();
    QObject* settings = settingsPresenter->data();
    QObject* report = reportPresenter->data();
    QObject* about = aboutPresenter->data();

    check << connect(&restoreTimer, SIGNAL(timeout()), this, SLOT(restoreTimerProcess()));
    check << connect(updaterView, SIGNAL(pushButtonStart()), this, SLOT(start()));
    check << connect(updaterView, SIGNAL(pushButtonScheduler()), scheduler, SLOT(run()));
    check << connect(updaterView, SIGNAL(pushButtonAbout()), about, SLOT(run()));
    check << connect(updaterView, SIGNAL(pushButtonViewSelectApplicatoins()), applications, SLOT(run()));
    check << connect(updaterView, SIGNAL(pushButtonViewSettings()), settings, SLOT(run()));
    check << connect(updaterView, SIGNAL(pushButtonExit()), this, SLOT(close()));
    check << connect(updaterView, SIGNAL(pushButtonStop()), this, SLOT(stop()));
    check << connect(updaterView, SIGNAL(pushButtonReportScreen()), report, SLOT(run()));
    check << connect(updaterView, SIGNAL(closeRequest(QCloseEvent*)), this,
                     SLOT(viewCloseRequest(QCloseEvent*)));
    // Slots run in the order in which they were connected: a click on the icon restores the main
    // window first and the report window after it.
    check << connect(trayIconView, SIGNAL(clicked()), this, SLOT(restoreFromTray()));
    check << connect(trayIconView, SIGNAL(clicked()), report, SLOT(restore()));

    // This holder lasts for the wiring alone; the connections belong to the objects at both ends
    // and stay until one of these is destroyed.
    QPlimbPointer<IUpdateProcessor> processor(container, anyTag());
    IUpdateProcessor* updater = processor.data();
    check << connect(updater, SIGNAL(updateFinishedWithError(QString)), updaterView,
                     SLOT(setCodeSucs(QString)));
    check << connect(updater, SIGNAL(updateFinishedWithError(QString)),
                     model->additionalSettings()->ReturnCodeDesc(), SLOT(setValue(QString)));
    check << connect(updater, SIGNAL(updateStarted()), updaterView, SLOT(switchToDownloadingMode()));
    check << connect(updater, SIGNAL(updateStarted()), report, SLOT(setViewModeInternal()));
    check << connect(updater, SIGNAL(updateStarted()), report, SLOT(clearLogWindow()));
    // The order of the updateFinished connections matters. trayIconToConfigurationMode() clears
    // downloading and must run before initElements(), whose updateShedulerText() returns at once
    // while the flag is set; swapped, the schedule texts would stay those from before the run.
    check << connect(updater, SIGNAL(updateFinished()), updaterView, SLOT(switchToConfigurationMode()));
    check << connect(updater, SIGNAL(updateFinished()), this, SLOT(trayIconToConfigurationMode()));
    check << connect(updater, SIGNAL(updateFinished()), this, SLOT(initElements()));
    check << connect(updater, SIGNAL(updateFinished()), report, SLOT(setViewModeExternal()));
    check << connect(updater, SIGNAL(updateStarted()), this, SLOT(trayIconToDownloadingMode()));
    check << connect(updater->percentValue(), SIGNAL(valueChanged(int)), updaterView,
                     SLOT(setPercentsDownloaded(int)));
    check << connect(updater->fileNameValue(), SIGNAL(valueChanged(QString)), updaterView,
                     SLOT(setDownLoadingFileName(QString)));

    QPlimbPointer<IUpdatesSheduler> sheduler(container, anyTag());
    // A scheduled run takes the same path as a click on the start button.
    check << connect(sheduler.data(), SIGNAL(alarm()), this, SLOT(start()));
    check << connect(applications, SIGNAL(changedComponentsList()), this, SLOT(saveSettings()));
    check << connect(scheduler, SIGNAL(shedulerSettingsChanged()), this, SLOT(saveSettings()));
    check << connect(scheduler, SIGNAL(shedulerSettingsChanged()), this, SLOT(updateShedulerText()));
    check << connect(settings, SIGNAL(settingsChanged()), this, SLOT(saveSettings()));
    check << connect(settings, SIGNAL(reportCleared()), this, SLOT(setReportOpenString()));

    QPlimbPointer<IUpdatableConfigManager> configManager(container, anyTag());
    check << connect(configManager.data(), SIGNAL(configVersionChanged()), this, SLOT(reloadSettings()));
    // The date goes to the view for display and to the processor, which initElements() asks for it
    // when it rebuilds the label.
    check << connect(configManager.data(), SIGNAL(newVersionLoaded(uint)), this,
                     SLOT(showTrpcLastUpdateDate(uint)));
    check << connect(configManager.data(), SIGNAL(newVersionLoaded(uint)), updater,
                     SLOT(setTrpcLastUpdateDate(uint)));

    // Checked once at the end, after each connection has been tried.
    check.requireAll("UpdaterApplicationPresenter signals initialize failed");
}
