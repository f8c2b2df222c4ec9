// The main presenter's construction and wiring: the dialog presenters resolved in order and released in
// reverse, the agreement checks (dialogs only for missing facts, registerAgreementsInfo after each
// check, the framework exceptions of failed reads), argument checks, bindings of registered widgets
// named like settings, the settings file loaded through the processor's locator, the result line of
// the previous run, an invalid schedule time, the missing UI table, a failed connection, and every one
// of the 33 connections.
#include "presenterfixture.h"

#include "common/argumentexception.h"
#include "common/runtimeinitializationexception.h"
#include "rtl/exceptions.h"
#include "settings/additionalsettings.h"
#include "settings/bindabletime.h"
#include "settings/componentsettings.h"
#include "settings/reportsettings.h"
#include "settings/shedulersettings.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace presenter_test;

// Tests pick their own depth: construct() builds the presenter outright, while a test that must
// replace a registration or watch the model first calls compose() and then builds it.
class ConstructionTest : public PresenterTest {};

// These are the prefixes the dialog presenters use in the call log. The order is part of the
// expectation: it is compared as it stands for construction and reversed for deletion.
const QStringList dialogOrder = {"Sheduler", "Applications", "Settings", "Report", "About", "Eula", "Orv"};

QStringList suffixed(const QStringList& names, const QString& suffix) {
    QStringList out;
    for (const QString& name : names)
        out.append(name + suffix);
    return out;
}

TEST_F(ConstructionTest, ResolvesTheDialogsInOrderAndReleasesThemInReverse) {
    construct();
    // filter() keeps each entry that contains the text, so one more logged construction, or two
    // swapped ones, makes the lists differ.
    EXPECT_EQ(callsOf("").filter(".constructed"), suffixed(dialogOrder, ".constructed"));
    callLog().clear();
    // Only the presenter goes here and the container stays, so the deletions in the log come from
    // the presenter letting go of its dialogs.
    presenter.reset();
    QStringList reversed = dialogOrder;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(callsOf("").filter(".deleted"), suffixed(reversed, ".deleted"));
}

TEST_F(ConstructionTest, RecordedAgreementsShowNoDialogAndAreRegisteredAfterEachCheck) {
    construct();
    // The first check reads two facts and registers once, the second reads one fact and registers
    // again. The order of reads and registrations is compared, not just their presence.
    const QStringList expected = {"Agreements.GetEula", "Agreements.GetPrivacyPolicy",
                                  "Processor.registerAgreementsInfo", "Agreements.GetOrvWasSet",
                                  "Processor.registerAgreementsInfo"};
    // The dialog runs are part of the pattern although none is expected: an unwanted dialog then
    // shows up as an extra entry and breaks the equality.
    EXPECT_EQ(
        callLog().filter(QRegularExpression("^(Agreements\\.|Processor\\.registerAgreementsInfo|Eula\\.run|"
                                            "Orv\\.run)")),
        expected);
}

struct AgreementCase {
    const char* name;
    bool eula, privacyPolicy, orvWasSet;
    QStringList runs; // the dialog runs, each followed by a registration
};

// A missing EULA and a missing privacy policy give the same list, because one dialog covers both
// facts; with nothing recorded it still runs only once. When only the ORV decision is missing, the
// first registration comes before Orv.run, since the first check passes without a dialog.
const AgreementCase agreementCases[] = {
    {"eula missing",
     false,
     true,
     true,
     {"Eula.run", "Processor.registerAgreementsInfo", "Processor.registerAgreementsInfo"}},
    {"privacy policy missing",
     true,
     false,
     true,
     {"Eula.run", "Processor.registerAgreementsInfo", "Processor.registerAgreementsInfo"}},
    {"orv not decided",
     true,
     true,
     false,
     {"Processor.registerAgreementsInfo", "Orv.run", "Processor.registerAgreementsInfo"}},
    {"nothing recorded",
     false,
     false,
     false,
     {"Eula.run", "Processor.registerAgreementsInfo", "Orv.run", "Processor.registerAgreementsInfo"}},
};

TEST_F(ConstructionTest, MissingFactsRunTheirDialogs) {
    for (const AgreementCase& c : agreementCases) {
        SCOPED_TRACE(c.name);
        // The presenter is released before the container that supplied its parts. The log is
        // emptied last, so that neither the previous case's runs nor its teardown are counted for
        // this one.
        presenter.reset();
        container.reset();
        callLog().clear();
        // The facts must be set before construct(), because the checks run inside the presenter's
        // constructor.
        agreements->eula = c.eula;
        agreements->privacyPolicy = c.privacyPolicy;
        agreements->orvWasSet = c.orvWasSet;
        construct();
        // The ^ binds to the first alternative only; the second matches anywhere, which is how
        // "Processor.registerAgreementsInfo" is found.
        EXPECT_EQ(callLog().filter(QRegularExpression("^(Eula|Orv)\\.run|registerAgreementsInfo")), c.runs);
    }
}

struct FailureCase {
    const char* name;
    // Breaks one thing just before the presenter is built. The first case ignores its argument and
    // clears the processor's static locator instead.
    std::function<void(FakeAgreements&)> arrange;
    oru::ResultCode code;
    const char16_t* message;
};

TEST_F(ConstructionTest, FailedAgreementReadsRaiseFrameworkExceptions) {
    // A failed read passes its own result code on into the exception, with a message naming the
    // fact. Only the missing locator has no result to pass on and is reported as invalid_argument.
    const FailureCase cases[] = {
        {"no locator", [](FakeAgreements&) { FakeUpdateProcessor::locator = nullptr; },
         oru::codes::invalid_argument, u"Can't access agreements"},
        {"eula", [](FakeAgreements& a) { a.eulaResult = oru::codes::access_denied; },
         oru::codes::access_denied, u"Can't get eula acceptance fact"},
        {"privacy policy", [](FakeAgreements& a) { a.privacyPolicyResult = oru::codes::unspecified_error; },
         oru::codes::unspecified_error, u"Can't get privacy policy acceptance fact"},
        {"orv", [](FakeAgreements& a) { a.orvWasSetResult = oru::codes::access_denied; },
         oru::codes::access_denied, u"Can't get the fact that orv agreement was set"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.reset();
        container.reset();
        // Undoes the failure of the case before. Otherwise the privacy policy case would already
        // stop at the EULA read and report that message instead of its own.
        agreements->eulaResult = agreements->privacyPolicyResult = agreements->orvWasSetResult = 0;
        // The locator is static and was cleared by the first case, so without this line each later
        // case would end with "Can't access agreements". Both resets must come before arrange().
        FakeUpdateProcessor::locator = &locator;
        c.arrange(*agreements);
        compose();
        try {
            // Resolving the interface runs the constructor, so the exception comes out of this
            // declaration and the line after it is reached only when nothing was thrown.
            QPlimbPointer<IUpdaterApplicationPresenter> failing(container.get(), "*");
            ADD_FAILURE() << "no exception";
        } catch (const oru::SystemException& error) {
            EXPECT_STREQ(error.File(), "updaterapplicationpresenter");
            EXPECT_EQ(error.Code(), c.code);
            EXPECT_EQ(error.Message(), oru::wstring_t(c.message));
        }
    }
}

TEST_F(ConstructionTest, NullArgumentsAreNamedInOrder) {
    compose();
    QPlimbPointer<UpdaterView> view(container.get(), "*");
    QPlimbPointer<ITrayIconView> tray(container.get(), "*");
    QPlimbPointer<GuiBinding> binding(container.get(), "*");
    // In the first row every member is null and the view is the one named, which shows that it is
    // checked first. Each later row has a single null, so the name must belong to that argument.
    // The tray view is passed in every row and has no case of its own.
    const struct {
        UpdaterView* view;
        GuiBinding* binding;
        IUpdaterConfigurationModel* model;
        QPlimbContainer* container;
        ILocalizationManager* localization;
        const char* name;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, "updaterView"},
        {view.data(), nullptr, model, container.get(), localization, "guiBinding"},
        {view.data(), binding.data(), nullptr, container.get(), localization, "model"},
        {view.data(), binding.data(), model, nullptr, localization, "container"},
        {view.data(), binding.data(), model, container.get(), nullptr, "localizationManager"},
    };
    for (const auto& c : cases) {
        try {
            // The constructor takes its arguments in another order than the struct lists them: the
            // model comes before the binding, and the localization before the container.
            UpdaterApplicationPresenter refused(c.view, tray.data(), c.model, c.binding, c.localization,
                                                c.container);
            ADD_FAILURE() << "no exception for " << c.name;
        } catch (const ArgumentException& error) {
            EXPECT_STREQ(error.what(), c.name);
        }
    }
    EXPECT_TRUE(callsOf("Agreements.").isEmpty()); // nothing checked before the arguments
}

TEST_F(ConstructionTest, LoadsTheSettingsFileAndShowsThePreviousResult) {
    // The file has to exist before construct(), since the constructor loads it. Each value in it
    // is looked for below at the place it ends up: the model, the window, the reports or the tray.
    writeFile(settingsFile, "[AdditionalSettings]\nReturnCodeDesc=Operation_cancelled\nTurnTrace=true\n"
                            "AddIconToTray=true\nMinimizeProgramUponTermination=true\n"
                            "[ReportSettings]\nReportFileName=" +
                                folder.filePath("my-report.txt").toUtf8() +
                                "\n[ShedulerSettings]\nTime=07:30:00\n");
    construct();
    // The model keeps the raw code with its underscore; only the label in the window shows it with
    // a space.
    EXPECT_EQ(model->additionalSettings()->ReturnCodeDesc()->variant().toString(), "Operation_cancelled");
    UpdaterView* view = window();
    ASSERT_NE(view, nullptr);
    // isHidden() tells whether the widget itself was hidden, while isVisible() would also need the
    // window around it to be shown.
    EXPECT_FALSE(view->ui.CodeSucsesedWidget->isHidden());
    EXPECT_EQ(view->ui.ReturnCodeDesc->text(), "Operation cancelled");
    EXPECT_FALSE(view->windowIcon().isNull());
    EXPECT_EQ(model->shedulerSettings()->Time()->variant().toTime(), QTime(7, 30));
    // TurnTrace from the file arrives at the reports as the journal switch.
    EXPECT_TRUE(reports->journalEnabled);
    EXPECT_EQ(reports->reportFile, folder.filePath("my-report.txt"));
    EXPECT_EQ(reports->traceFile, QDir::currentPath() + "/trace.log");
    EXPECT_TRUE(tray()->isShown()); // AddIconToTray
    EXPECT_FALSE(tray()->isAnimated());
    // The offscreen platform has no notification area: said once in the journal.
    ASSERT_EQ(reports->journal.filter("No system tray").size(), 1);
}

TEST_F(ConstructionTest, AnInvalidScheduleTimeBecomesMidnight) {
    // 25:99 is no time of day, as hours end at 23 and minutes at 59, so it can't become a valid
    // QTime.
    for (const QByteArray& time : {QByteArray(), QByteArray("25:99")}) {
        SCOPED_TRACE(time.constData());
        presenter.reset();
        container.reset();
        writeFile(settingsFile, "[ShedulerSettings]\nTime=" + time + "\n");
        compose();
        // The spy must be attached between compose() and construct(): the correction happens
        // during construction, and a later spy would miss it.
        QSignalSpy changes(model->shedulerSettings()->Time(), SIGNAL(valueChanged(QTime)));
        construct();
        // QTime(0, 0) is a valid time and differs from a default QTime, so this fails if the time
        // was merely left invalid.
        EXPECT_EQ(model->shedulerSettings()->Time()->variant().toTime(), QTime(0, 0));
        // The change must also be announced, or a widget bound to the time would keep showing the
        // old value.
        EXPECT_GE(changes.count(), 1);
    }
}

TEST_F(ConstructionTest, AMissingUiTableFailsAfterTheSettingsWereLoaded) {
    uiFileMissing = true;
    writeFile(settingsFile, "[ReportSettings]\nReportFileName=from-file.txt\n");
    compose();
    try {
        QPlimbPointer<IUpdaterApplicationPresenter> failing(container.get(), "*");
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeInitializationException& error) {
        EXPECT_STREQ(error.what(), "no locale_ui.ini file");
    }
    // The model isn't owned by the presenter, so it can still be read after the constructor has
    // thrown. The value from the file proves that loading came before the check of the UI table.
    EXPECT_EQ(model->reportSettings()->ReportFileName()->variant().toString(), "from-file.txt");
    EXPECT_EQ(reports->reportFile, "from-file.txt"); // the settings were applied before
}

TEST_F(ConstructionTest, AFailedConnectionFailsAfterAllConnectionsWereTried) {
    // The replacement is registered through the callback, before anything is resolved, so the
    // presenter receives it in place of the usual fake and its connections to it fail.
    compose([](QPlimbContainer& c) { c.registerType<IShedulerPresenter, SilentShedulerPresenter>(); });
    try {
        QPlimbPointer<IUpdaterApplicationPresenter> failing(container.get(), "*");
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeInitializationException& error) {
        EXPECT_STREQ(error.what(), "UpdaterApplicationPresenter signals initialize failed");
    }
    // The last connection, after the failed ones (27 and 28), was still made: the processor's (33)
    // outlives the presenter, whose own connections went with it.
    EXPECT_EQ(configManager->newVersionReceivers(), 1);
}

TEST_F(ConstructionTest, BindsRegisteredWidgetsNamedLikeSettings) {
    // The name must be set before construct() creates the view, because it becomes the object name
    // of a checkbox and bindings go by that name.
    BindingUpdaterView::productName = "QuillgateShell";
    // The later construct() uses this composition, so the presenter gets the view with the extra
    // checkboxes.
    compose([](QPlimbContainer& c) { c.registerType<UpdaterView, BindingUpdaterView>(); });
    construct();
    UpdaterView* view = window();
    ASSERT_NE(qobject_cast<BindingUpdaterView*>(view), nullptr);
    auto* trace = view->findChild<QCheckBox*>("TurnTrace");
    auto* product = view->findChild<QCheckBox*>("QuillgateShell");
    // This touches the widget only; the model can change only through the binding.
    trace->setChecked(true);
    EXPECT_TRUE(model->additionalSettings()->TurnTrace()->variant().toBool());
    product->setChecked(true);
    const ComponentSettings* components = model->componentSettings();
    // Stays false when no entry has the name, so the test needs both the entry and its selection.
    bool chosen = false;
    for (const auto& entry : components->components())
        if (entry->name == "QuillgateShell")
            chosen = entry->selected.variant().toBool();
    EXPECT_TRUE(chosen);
}

// Every connection, by its effect.
class WiringTest : public PresenterTest {
protected:
    // The settings go to disk before start(), because they are read during construction. The log
    // is emptied at the end, since several tests compare it whole. A fatal failure in SetUp()
    // makes gtest skip the test body, so the tests may use the view unchecked.
    void SetUp() override {
        PresenterTest::SetUp();
        writeFile(settingsFile, "[AdditionalSettings]\nAddIconToTray=true\nAnimateIcon=true\n");
        start();
        view = window();
        ASSERT_NE(view, nullptr);
        callLog().clear();
    }
    UpdaterView* view = nullptr;
};

TEST_F(WiringTest, ButtonsReachTheirPresenters) {
    const struct {
        QPushButton* button;
        const char* call;
    } cases[] = {
        {view->ui.ButtonScheduler, "Sheduler.run"},
        {view->ui.ButtonAboutLnk, "About.run"},
        {view->ui.ButtonViewSelectApplicatoins, "Applications.run"},
        {view->ui.ButtonViewSettings, "Settings.run"},
        {view->ui.ButtonLogWindowLink, "Report.run"},
    };
    // The link follows the state of the report file, and a disabled button ignores clicks, so it
    // is enabled by hand.
    view->ui.ButtonLogWindowLink->setEnabled(true);
    for (const auto& c : cases) {
        callLog().clear();
        QTest::mouseClick(c.button, Qt::LeftButton);
        // The whole log is compared, so a button wired twice or to a second presenter fails as
        // well.
        EXPECT_EQ(callLog(), QStringList{c.call});
    }
    QTest::mouseClick(view->ui.ButtonStart, Qt::LeftButton);
    EXPECT_EQ(processor()->startedRuns.size(), 1);
    // No started signal is emitted in this test, so the window is put into its downloading mode
    // directly to make Stop clickable.
    view->switchToDownloadingMode();
    QTest::mouseClick(view->ui.ButtonStop, Qt::LeftButton);
    EXPECT_TRUE(callLog().contains("Processor.stop"));
}

TEST_F(WiringTest, TheTrayClickRestoresTheWindowAndTheReport) {
    view->hide();
    emit tray()->clicked();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(callLog(), QStringList{"Report.restore"});
}

TEST_F(WiringTest, ARunDrivesTheWindowTheReportAndTheTray) {
    processor()->emitStarted();
    EXPECT_FALSE(view->ui.LoadingUpdatesWidget->isHidden());
    EXPECT_TRUE(view->ui.ButtonStart->isHidden());
    EXPECT_TRUE(tray()->isAnimated());
    // Order counts: the report window changes its mode first and is cleared afterwards.
    EXPECT_EQ(callLog(), (QStringList{"Report.setViewModeInternal", "Report.clearLogWindow"}));

    // Setting the processor's bindable values is enough; no presenter method is called for the
    // window to follow.
    processor()->percent.setValue(42);
    processor()->fileName.setValue(QStringLiteral("bases/av-0001.bin"));
    EXPECT_EQ(view->ui.LoadedValue->text(), "42 %");
    EXPECT_EQ(view->ui.DownloadFileName->text(), "bases/av-0001.bin");

    callLog().clear();
    processor()->emitFinished("Retranslation_successful");
    EXPECT_EQ(view->ui.ReturnCodeDesc->text(), "Retranslation successful");
    // The model receives the raw code, which is what a later start reads back from the settings
    // file.
    EXPECT_EQ(model->additionalSettings()->ReturnCodeDesc()->variant().toString(),
              "Retranslation_successful");
    EXPECT_TRUE(view->ui.LoadingUpdatesWidget->isHidden());
    EXPECT_FALSE(view->ui.ButtonStart->isHidden());
    EXPECT_FALSE(tray()->isAnimated());
    EXPECT_TRUE(tray()->isShown());
    EXPECT_EQ(callLog(), QStringList{"Report.setViewModeExternal"});
    EXPECT_FALSE(view->ui.ShedulerNextStart->text().isEmpty()); // initElements after the run
}

TEST_F(WiringTest, TheSchedulerAlarmStartsARun) {
    QPlimbPointer<IUpdatesSheduler> sheduler(container.get(), "*");
    emit sheduler->alarm();
    EXPECT_EQ(processor()->startedRuns.size(), 1);
}

TEST_F(WiringTest, DialogSignalsSaveTheSettingsAndRefresh) {
    const struct {
        const char* name;
        std::function<void()> emitSignal;
    } cases[] = {
        {"applications", [] { emit FakeApplicationsPresenter::current->changedComponentsList(); }},
        {"scheduler", [] { emit FakeShedulerPresenter::current->shedulerSettingsChanged(); }},
        {"settings", [] { emit FakeSettingsPresenter::current->settingsChanged(); }},
    };
    int saved = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the file gone, a value found below can only come from the save that this signal
        // caused.
        QFile::remove(settingsFile);
        // Each case writes a name of its own, report-1.txt to report-3.txt, so one case can't pass
        // on the value of another.
        model->reportSettings()->ReportFileName()->setValue(QString("report-%1.txt").arg(++saved));
        c.emitSignal();
        EXPECT_EQ(savedValue("ReportSettings/ReportFileName").toString(),
                  QString("report-%1.txt").arg(saved));
    }
    // The schedule's own signal also refreshes the schedule texts.
    model->shedulerSettings()->ShedulerType()->setValue(2);
    model->shedulerSettings()->PeriodValue()->setValue(3);
    emit FakeShedulerPresenter::current->shedulerSettingsChanged();
    EXPECT_EQ(view->ui.ShedulerState->text(), "Every 3 hours");
}

TEST_F(WiringTest, AClearedReportDisablesTheReportLink) {
    const QString report = folder.filePath("report.txt");
    // With five bytes in the file the link stays enabled; once the file is emptied the same signal
    // disables it. The file still exists then, so its size decides and not its presence.
    writeFile(report, "line\n");
    model->reportSettings()->ReportFileName()->setValue(report);
    emit FakeSettingsPresenter::current->reportCleared();
    EXPECT_TRUE(view->ui.ButtonLogWindowLink->isEnabled());
    writeFile(report, "");
    emit FakeSettingsPresenter::current->reportCleared();
    EXPECT_FALSE(view->ui.ButtonLogWindowLink->isEnabled());
}

TEST_F(WiringTest, ANewerCatalogueIsAnnouncedStoredAndReloaded) {
    const uint date = QDateTime(QDate(2024, 3, 1), QTime(9, 15)).toSecsSinceEpoch();
    configManager->emitNewVersion(date);
    // Fatal, because the lines below read the first balloon.
    ASSERT_EQ(tray()->balloons.size(), 1);
    EXPECT_EQ(tray()->balloons.at(0).title, "Product catalogue updated");
    EXPECT_FALSE(view->ui.TrpcLastUpdate->isHidden());
    // Window and balloon must carry the same text, so the date is compared without fixing its
    // format, which may depend on the locale.
    EXPECT_EQ(view->ui.TrpcLastUpdate->text(), tray()->balloons.at(0).message);
    EXPECT_TRUE(callLog().contains("Processor.setTrpcLastUpdateDate " + QString::number(date)));
    EXPECT_TRUE(callLog().contains("Applications.reloadAll"));
}

} // namespace
