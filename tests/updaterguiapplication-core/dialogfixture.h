// The settings and schedule dialogs among real neighbours, in-process: the settings model with the
// factory values, the settings groups, GuiBinding, the dialogs' views and presenters as the
// composition root registers them, the factory defaults, the real loggers and reports manager over a
// report file of the test's own, the string tables (the installation's UI table with the texts a test
// overrides) and a service locator of the bridge with the real agreements record in a data folder of
// the test's own (bridge_fixture.h). The update processor is a double that hands out that locator.
//
// Modal dialogs run their own event loops; a test acts in them through whenModal().
#pragma once

#include "../application-core/fakeupdateprocessor.h"
#include "../updaterframework/bridge_fixture.h"
#include "presenterfixture.h"

#include "presenter/isettingspresenter.h"
#include "presenter/ishedulerpresenter.h"
#include "view/settingsview.h"
#include "view/shedulerview.h"

#include "ireplivo_agreements.h"
#include "localization/localizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "settings/updaterconfigurationmodel.h"

#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace dialog_test {

/// The update processor of the dialogs' tests: it hands out the test's locator, counts the
/// registrations of the agreements and, when told, reports that registering failed.
class DialogProcessor : public StubUpdateProcessor {
    Q_OBJECT
public:
    Q_INVOKABLE DialogProcessor();
    ~DialogProcessor() override;
    void registerAgreementsInfo() override;
    oru::IServiceLocator* GetServiceLocator() override { return locator; }

    int registrations = 0;
    bool failRegistration = false; ///< registerAgreementsInfo() then emits registerAgreementsInfoFailed()

    static oru::IServiceLocator* locator;
    static DialogProcessor* current;
};

/// Calls `action` with the first modal widget other than `outer` once it is shown, from the event loop
/// that runs it (polled every 10 ms; after 20 s without one the test fails and nothing is called).
void whenModal(std::function<void(QWidget*)> action, QWidget* outer = nullptr);

/// The text of the modal message box, which the action then closes with its one button.
void closeMessage(QWidget* modal, QString* text);

class DialogTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void ReleaseHeld() override;

    /// Fills the container (texts overridden by `texts`); the model holds empty values.
    void compose();
    /// As the main presenter starts: composes when nothing is composed yet, resolves the schedule and
    /// the settings presenter, then loads the factory values into the model (as a missing settings
    /// file gives them), with the report file of the test's own.
    void start();

    /// The presenters (start() first when they do not exist yet).
    ISettingsPresenter* settingsPresenter();
    IShedulerPresenter* shedulerPresenter();
    /// The dialogs' views: the top-level widgets of their classes.
    static SettingsView* settingsView();
    static ShedulerView* shedulerView();

    /// The agreements record of the test's locator.
    oru::objptr_t<IReplivoAgreements> agreementsRecord();

    /// Emits the string tables' languageChanged(), as the main presenter's run() does.
    void changeLanguage();

    QString reportFile() const { return folder.filePath("report.txt"); }

    /// Texts that replace the installation's, set before compose().
    QMap<QString, QString> texts;

    QTemporaryDir tables;
    std::unique_ptr<QPlimbContainer> container;
    IUpdaterConfigurationModel* model = nullptr;
    LocalizationManager* localization = nullptr;
    std::optional<QPlimbPointer<ISettingsPresenter>> settings;
    std::optional<QPlimbPointer<IShedulerPresenter>> sheduler;
};

} // namespace dialog_test
