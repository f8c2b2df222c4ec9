/*
 * Builds the settings and schedule dialogs in one container and gives tests the means to drive
 * them. compose() writes the string table and fills the container; start() creates both
 * presenters, then loads factory values into the model they share. The presenter getters call
 * start() on first use. The locator from SetUp() reaches the container's DialogProcessor through a
 * static, so it is set before anything is composed. Teardown drops the presenters and container
 * first, then that static, then the base fixture.
 */
#include "dialogfixture.h"

#include "presenterfixture.h"

#include "application/guiresources.h"
#include "presenter/settingspresenter.h"
#include "presenter/shedulerpresenter.h"
#include "view/guibinding.h"

#include "reports/filelogger.h"
#include "reports/reportsmanager.h"
#include "reports/rotatorfileloger.h"
#include "settings/defaultsettings.h"
#include "settings/objectproperties.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace dialog_test {

oru::IServiceLocator* DialogProcessor::locator = nullptr;
DialogProcessor* DialogProcessor::current = nullptr;

DialogProcessor::DialogProcessor() {
    current = this;
}

DialogProcessor::~DialogProcessor() {
    // With two instances the newer one holds the pointer: destroying the older leaves it alone,
    // and destroying the newer sets it to null, not back to the older.
    if (current == this)
        current = nullptr;
}

void DialogProcessor::registerAgreementsInfo() {
    ++registrations;
    if (failRegistration)
        emit registerAgreementsInfoFailed();
}

// Must be called before the code that opens the dialog, since exec() blocks its caller; the timer
// then ticks inside the dialog's own event loop.
void whenModal(std::function<void(QWidget*)> action, QWidget* outer) {
    auto* timer = new QTimer(qApp);
    // Shared and on the heap because the ticks come after this function has returned.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action, outer]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != outer && modal->isVisible()) {
            // Stopped before the action runs: an action that opens another modal window starts a
            // nested event loop, where a live timer would run the action again. Deletion is
            // deferred because the timer is still emitting the signal that runs this lambda.
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (++*waited > 2000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window came";
        }
    });
    timer->start(10);
}

void closeMessage(QWidget* modal, QString* text) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr) << modal->metaObject()->className();
    if (text)
        *text = box->text();
    // The text is read before the click, which closes the box. Requiring exactly one button leaves
    // no doubt about which answer is given.
    ASSERT_EQ(box->buttons().size(), 1);
    box->buttons().first()->click();
}

void DialogTest::SetUp() {
    BridgeTest::SetUp();
    registerGuiResources();
    ASSERT_TRUE(tables.isValid());
    StartLocator();
    DialogProcessor::locator = Locator();
}

void DialogTest::ReleaseHeld() {
    // The presenters were resolved from the container, so they go before it. A second call finds
    // everything empty and does nothing.
    settings.reset();
    sheduler.reset();
    container.reset();
}

void DialogTest::TearDown() {
    ReleaseHeld();
    DialogProcessor::locator = nullptr;
    BridgeTest::TearDown();
}

void DialogTest::compose() {
    presenter_test::writeFile(tables.filePath("locale_ui.ini"), presenter_test::uiTable(texts));
    container = std::make_unique<QPlimbContainer>();
    QPlimbContainer& c = *container;
    c.registerInstance<QPlimbContainer, QPlimbContainer>(&c, QString());
    c.registerType<AdditionalSettings>();
    c.registerType<ComponentSettings>();
    c.registerType<DirectoriesSettings>();
    c.registerType<ConnectionSettings>();
    c.registerType<SensitiveConnectionSettings>();
    c.registerType<ShedulerSettings>();
    c.registerType<UpdatesSourceSettings>();
    c.registerType<ReportSettings>();
    c.registerType<DownloadingSettings>();
    c.registerType<AgreementSettings>();
    // A singleton, so that the model kept in the fixture is the one the presenters resolve;
    // otherwise start() would fill an object no dialog reads.
    c.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(Lifestyle(LifestyleSingleton));
    c.registerType<GuiBinding>(Tag(QStringLiteral("guiBinding")));
    c.registerType<ShedulerView>(Tag(QStringLiteral("shedulerView")));
    c.registerType<IShedulerPresenter, ShedulerPresenter>();
    c.registerType<SettingsView>();
    c.registerType<ISettingsPresenter, SettingsPresenter>();
    c.registerType<IUpdateProcessor, DialogProcessor>(Lifestyle(LifestyleSingleton));

    model = c.resolve<IUpdaterConfigurationModel>(QStringLiteral("*"));
    c.registerInstance<IDefaultSettings, DefaultSettings>(new DefaultSettings, QString());

    auto* traceLog = new FileLogger;
    c.registerInstance<IFileLogger, FileLogger>(traceLog, QStringLiteral("TraceLog"));
    auto* reportLog = new RotatorFileLoger;
    c.registerInstance<IFileLogger, RotatorFileLoger>(reportLog, QStringLiteral("ReportLog"));
    // The manager gets the same two logger objects that are registered under their tags above.
    auto* reports = new ReportsManager(model->reportSettings(), traceLog, reportLog);
    c.registerInstance<IReportsManager, ReportsManager>(reports, QString());

    localization = new LocalizationManager(LocalizationManagerParameters{
        tables.filePath("locale_ui.ini"), tables.filePath("none.ini"), tables.filePath("none2.ini")});
    c.registerInstance<ILocalizationManager, LocalizationManager>(localization, QString());
}

void DialogTest::start() {
    // A test may have called compose() itself to prepare the container; that one is kept.
    if (!container)
        compose();
    sheduler.emplace(container.get(), QStringLiteral("*"));
    settings.emplace(container.get(), QStringLiteral("*"));

    const IDefaultSettings* defaults = container->resolve<IDefaultSettings>(QStringLiteral("*"));
    ASSERT_NE(defaults, nullptr);
    copyObjectProperties(model->shedulerSettings(), defaults->defaultShedulerSettings());
    copyObjectProperties(model->connectionSettings(), defaults->defaultConnectionSettings());
    copyObjectProperties(model->sensitiveConnectionSettings(),
                         defaults->defaultSensitiveConnectionSettings());
    copyObjectProperties(model->additionalSettings(), defaults->defaultAdditionalSettings());
    copyObjectProperties(model->directoriesSettings(), defaults->defaultDirectoriesSettings());
    copyObjectProperties(model->reportSettings(), defaults->defaultReportSettings());
    copyObjectProperties(model->updatesSourceSettings(), defaults->defaultUpdatesSourceSettings());
    copyObjectProperties(model->componentSettings(), defaults->defaultComponentSettings());
    // The process's current folder is shared by the tests that run at once: the report lives here.
    model->reportSettings()->ReportFileName()->setValue(reportFile());
    // The path is set after the default report settings are copied, as that copy would overwrite
    // it in the model. The manager is told separately.
    container->resolve<IReportsManager>(QStringLiteral("*"))->setReportFileName(reportFile());
}

ISettingsPresenter* DialogTest::settingsPresenter() {
    if (!settings)
        start();
    return settings->data();
}

IShedulerPresenter* DialogTest::shedulerPresenter() {
    // start() fills both optionals, so asking for the other presenter first does not start twice.
    if (!sheduler)
        start();
    return sheduler->data();
}

template <class T>
T* topLevel() {
    // Returns the first match, or null while no such view exists, as before start().
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<T*>(widget))
            return view;
    }
    return nullptr;
}

SettingsView* DialogTest::settingsView() {
    return topLevel<SettingsView>();
}

ShedulerView* DialogTest::shedulerView() {
    return topLevel<ShedulerView>();
}

oru::objptr_t<IReplivoAgreements> DialogTest::agreementsRecord() {
    return Get<IReplivoAgreements>();
}

void DialogTest::changeLanguage() {
    // The manager exists only once compose() has run, so this needs compose() or start() first.
    emit localization->languageChanged();
}

} // namespace dialog_test
