// The settings presenter over the real dialog: its start state, the model's values shown at every
// opening, OK and Apply committing every shown value (and nothing when nothing changed), Apply enabled
// exactly while a shown value differs, Restore into the copy only, the report size kept in its bounds,
// the report file's facts and its clearing, and the values the dialog does not show keeping the model's
// values when they change while the dialog is open.
#include "dialogfixture.h"

#include "presenter/settingspresenter.h"
#include "view/guibinding.h"
#include "view/settingsview.h"

#include "common/argumentexception.h"
#include "reports/ireportsmanager.h"
#include "settings/bindableobject.h"
#include "settings/bindableobjecttranslators.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace dialog_test;

// The 36 settings the dialog shows.
const QStringList shownKeys = {"CreateCrashDumpFile",
                               "TurnTrace",
                               "AddIconToTray",
                               "AnimateIcon",
                               "MinimizeProgramUponTermination",
                               "AgreedWithOrv",
                               "TimeoutConnection",
                               "UsePassiveFtpMode",
                               "UseProxyServer",
                               "AutomaticallyDetectProxyServerSettings",
                               "UseSpecifiedProxyServerSettings",
                               "AddressProxyServer",
                               "PortProxyServer",
                               "UseAuthenticationProxyServer",
                               "ByPassProxyServer",
                               "DownloadPatches",
                               "RetranslateDiffs",
                               "UserNameProxyServer",
                               "PasswordProxyServer",
                               "MoveToCurrentFolder",
                               "MoveToCustomFolder",
                               "UpdatesFolder",
                               "TempFolder",
                               "ClearTempFolder",
                               "SourceCustomPath",
                               "SourceCustom",
                               "SourceTlabServer",
                               "DownloadLocalizations",
                               "SaveReportsToFile",
                               "AppendToPreviousFile",
                               "SizeLogFileValue",
                               "ReportFileName",
                               "DeleteIfSize",
                               "DeleteIfNumDay",
                               "NoChangeLogFile",
                               "NumDayLifeLOgFileValue"};

// Runs the settings presenter over the real dialog and compares what the widgets show, what the
// model holds and which signals come out. A test prepares the model, then runDialog() arranges an
// action for the modal window and enters run(), which lasts until that action closes the dialog.
// Edits stay in the dialog until OK or Apply commits them, so the model is checked both while it
// is open and afterwards. value() finds a setting by its key and shown() reads the widget
// registered under the same key, which lets one list of keys drive whole comparisons.
class SettingsPresenterTest : public DialogTest {
protected:
    /// The model's value of a settings key, from whichever group holds it.
    BindableObject* value(const QString& key) {
        // The first group that has a bindable object under the key wins. QObject::property() gives
        // an invalid variant for an unknown name, so groups without the key are passed over.
        for (QObject* group : QList<QObject*>{
                 model->connectionSettings(), model->sensitiveConnectionSettings(),
                 model->updatesSourceSettings(), model->directoriesSettings(), model->additionalSettings(),
                 model->reportSettings(), model->componentSettings(), model->downloadingSettings(),
                 model->agreementSettings(), model->shedulerSettings(), model->sdkSettings()}) {
            if (BindableObject* found = findBindableObject(group->property(key.toLatin1().constData())))
                return found;
        }
        // Records the unknown key as a failure. Callers use the result without a check, so each
        // key has to exist in one of the groups above.
        ADD_FAILURE() << qPrintable(key);
        return nullptr;
    }

    /// What the widget shows, as a value of its setting's kind.
    static QVariant shown(QWidget* widget) {
        // Covers check boxes and radio buttons alike, since both derive from QAbstractButton.
        if (auto* box = qobject_cast<QAbstractButton*>(widget))
            return box->isChecked();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->text();
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            return spin->value();
        // An invalid variant for a widget of another kind does not equal a setting's value, so a
        // comparison fails instead of passing by chance.
        return QVariant();
    }

    /// Runs the dialog with the action in it (the action closes it).
    void runDialog(const std::function<void(SettingsView*)>& action) {
        ISettingsPresenter* presenter = settingsPresenter();
        // Arranged before run(), because run() blocks while the dialog is open. The action is
        // copied into the callback, and what it captured by reference stays alive because this
        // method returns only after run() does.
        whenModal([action](QWidget* modal) { action(qobject_cast<SettingsView*>(modal)); });
        presenter->run();
    }

    /// Sets every shown setting of the model to a value other than the factory one.
    void setNonDefaultModel() {
        value("TurnTrace")->setValue(true);
        value("AddIconToTray")->setValue(false);
        value("TimeoutConnection")->setValue(120);
        value("UseProxyServer")->setValue(true);
        value("UseSpecifiedProxyServerSettings")->setValue(true);
        value("AddressProxyServer")->setValue(QStringLiteral("proxy.example.com"));
        value("PortProxyServer")->setValue(3128);
        value("UserNameProxyServer")->setValue(QStringLiteral("mirror"));
        // The model keeps a value for each radio button of a pair, so both sides are written;
        // otherwise both folder choices would be true at once. The two ways of trimming the report
        // are handled the same way below.
        value("MoveToCustomFolder")->setValue(true);
        value("MoveToCurrentFolder")->setValue(false);
        value("UpdatesFolder")->setValue(QStringLiteral("/srv/mirror/Updates"));
        value("TempFolder")->setValue(QStringLiteral("/srv/tmp"));
        value("DownloadLocalizations")->setValue(QStringLiteral("en;de"));
        value("DeleteIfNumDay")->setValue(true);
        value("DeleteIfSize")->setValue(false);
        value("NumDayLifeLOgFileValue")->setValue(30);
    }
};

TEST_F(SettingsPresenterTest, NullArgumentsAreNamed) {
    compose();
    SettingsView view(localization, container.get());
    GuiBinding binding;
    // Each flag says whether the real object or null is passed. The first five rows leave out one
    // argument each; the last leaves out all of them and expects "view", which fixes that the view
    // is checked first.
    const struct {
        const char* name;
        bool view, model, binding, container, localization;
    } cases[] = {{"view", false, true, true, true, true},
                 {"model", true, false, true, true, true},
                 {"guiBinding", true, true, false, true, true},
                 {"container", true, true, true, false, true},
                 {"localizationManager", true, true, true, true, false},
                 {"view", false, false, false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SettingsPresenter presenter(
                c.view ? &view : nullptr, c.model ? model : nullptr, c.binding ? &binding : nullptr,
                c.container ? container.get() : nullptr, c.localization ? localization : nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const ArgumentException& e) {
            EXPECT_STREQ(e.what(), c.name);
        }
    }
}

TEST_F(SettingsPresenterTest, ConstructionSetsTheViewsStartStateFromTheModel) {
    // Both directions are run, so a widget that merely keeps its designed state cannot pass.
    for (bool trayAndReport : {true, false}) {
        SCOPED_TRACE(trayAndReport);
        // Drops what the previous pass held before a new container is composed, so that the view
        // examined below belongs to this pass.
        ReleaseHeld();
        compose();
        // The model is filled before the presenter is resolved, because the start state is read
        // during construction and the dialog is not opened here.
        value("AddIconToTray")->setValue(trayAndReport);
        value("SaveReportsToFile")->setValue(trayAndReport);
        // Set opposite to the other two values: in the first pass tray and report are on and the
        // custom source is off, in the second it is the other way round.
        value("SourceCustom")->setValue(!trayAndReport);
        settings.emplace(container.get(), QStringLiteral("*"));
        SettingsView* view = settingsView();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isModal());
        EXPECT_EQ(view->ui.TrayIconConfigurationWidget->isEnabled(), trayAndReport);
        EXPECT_EQ(view->ui.WidgetReportFileName->isEnabled(), trayAndReport);
        // Expected off in both passes, since neither turns the proxy on.
        EXPECT_FALSE(view->ui.ProxyAuthenticationWidget->isEnabled());
        // A model without another source: the source and custom folder fields start disabled.
        EXPECT_EQ(view->ui.SourceCustomPath->isEnabled(), !trayAndReport);
        EXPECT_EQ(view->ui.ButtonSelectSourceFolder->isEnabled(), !trayAndReport);
        // This widget follows the custom source here: the test changes SourceCustom and leaves the
        // folder choice alone, yet the widget is disabled in the first pass and enabled in the
        // second.
        EXPECT_EQ(view->ui.CustomDirectoriesWidget->isEnabled(), !trayAndReport);
    }
}

TEST_F(SettingsPresenterTest, ThirtySixRegisteredKeysAreSettingsOfTheBoundGroups) {
    start();
    QStringList bound;
    // Registered widgets whose key is no property of these groups are passed over. The scheduler
    // and SDK groups, which value() also searches, are left out here.
    for (const QString& key : settingsView()->registeredWidgets().keys()) {
        for (QObject* group :
             QList<QObject*>{model->connectionSettings(), model->sensitiveConnectionSettings(),
                             model->updatesSourceSettings(), model->directoriesSettings(),
                             model->additionalSettings(), model->reportSettings(), model->componentSettings(),
                             model->downloadingSettings(), model->agreementSettings()}) {
            // There is no break after a match, so a key present in two groups would be listed
            // twice and fail both the count and the comparison.
            if (group->metaObject()->indexOfProperty(key.toLatin1().constData()) >= 0)
                bound << key;
        }
    }
    QStringList expected = shownKeys;
    // Only the set of keys matters, so both lists are sorted before they are compared.
    bound.sort();
    expected.sort();
    EXPECT_EQ(bound.size(), 36);
    EXPECT_EQ(bound, expected);
}

TEST_F(SettingsPresenterTest, EveryOpeningShowsTheModelsValues) {
    start();
    setNonDefaultModel();
    // The first opening ends with edits and Cancel; the second must show the model again, which
    // proves that the edits were dropped.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        runDialog([&](SettingsView* view) {
            const QMap<QString, QWidget*> widgets = view->registeredWidgets();
            for (const QString& key : shownKeys) {
                ASSERT_TRUE(widgets.value(key)) << qPrintable(key);
                if (key == "AutomaticallyDetectProxyServerSettings")
                    continue; // the radio's pair partner carries the model's choice
                EXPECT_EQ(shown(widgets.value(key)), value(key)->variant()) << qPrintable(key);
            }
            // Nothing differs from the model at opening, even though the model is far from its
            // factory values.
            EXPECT_FALSE(view->ui.Apply->isEnabled());
            // Edited and cancelled: the next opening shows the model again.
            view->ui.TimeoutConnection->setValue(5);
            view->ui.DownloadLocalizations->setText("fr");
            view->ui.Cancel->click();
        });
        EXPECT_EQ(value("TimeoutConnection")->variant(), 120);
        EXPECT_EQ(value("DownloadLocalizations")->variant(), "en;de");
    }
}

TEST_F(SettingsPresenterTest, OkCommitsEveryShownValue) {
    start();
    QSignalSpy changed(settingsPresenter(), SIGNAL(settingsChanged()));
    QMap<QString, QVariant> before;
    // Taken before the dialog opens, to count afterwards how many settings really changed.
    for (const QString& key : shownKeys)
        before.insert(key, value(key)->variant());
    runDialog([&](SettingsView* view) {
        // Each check box is flipped whatever its start state, so its setting is sure to differ.
        // Radio buttons are not QCheckBox objects and are set one by one below.
        for (QCheckBox* box : view->findChildren<QCheckBox*>())
            box->setChecked(!box->isChecked());
        view->ui.TimeoutConnection->setValue(120);
        view->ui.UseSpecifiedProxyServerSettings->setChecked(true);
        view->ui.AddressProxyServer->setText("proxy.example.com");
        view->ui.PortProxyServer->setValue(3128);
        view->ui.UserNameProxyServer->setText("mirror");
        view->ui.PasswordProxyServer->setText("secret");
        view->ui.MoveToCustomFolder->setChecked(true);
        view->ui.UpdatesFolder->setText("/srv/mirror/Updates");
        view->ui.TempFolder->setText("/srv/tmp");
        view->ui.SourceCustom->setChecked(true);
        view->ui.SourceCustomPath->setText("/srv/source");
        view->ui.DownloadLocalizations->setText("en;de");
        // An absolute path in the temporary folder, so that committing the name leaves the report
        // inside it.
        view->ui.ReportFileName->setText(folder.filePath("other.txt"));
        view->ui.SizeLogFileValue->setText("2048");
        view->ui.DeleteIfNumDay->setChecked(true);
        view->ui.NumDayLifeLOgFileValue->setValue(30);
        EXPECT_TRUE(view->ui.Apply->isEnabled());
        view->ui.Ok->click();
        // OK closes the dialog within the click, before the action returns.
        EXPECT_FALSE(view->isVisible());
    });
    SettingsView* view = settingsView();
    // Equality of model and widgets would also hold if nothing had been edited. The count rules
    // that out: 36 shown settings less 2 leaves 34 that must differ.
    int differing = 0;
    for (const QString& key : shownKeys) {
        EXPECT_EQ(value(key)->variant(), shown(view->registeredWidgets().value(key))) << qPrintable(key);
        differing += value(key)->variant() != before.value(key);
    }
    // All but the automatic proxy detection and the untrimmed report, off before and after.
    EXPECT_EQ(differing, int(shownKeys.size()) - 2);
    // The whole commit is announced once, not once for each setting.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(view->ui.Apply->isEnabled());
}

TEST_F(SettingsPresenterTest, OkUnchangedEmitsNothing) {
    start();
    QSignalSpy changed(settingsPresenter(), SIGNAL(settingsChanged()));
    runDialog([](SettingsView* view) {
        EXPECT_FALSE(view->ui.Apply->isEnabled());
        view->ui.PageReports->click(); // clicks re-evaluate Apply, which stays off
        EXPECT_FALSE(view->ui.Apply->isEnabled());
        view->ui.Ok->click();
    });
    // OK without a difference still closes the dialog but announces no change.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SettingsPresenterTest, ChangingAValueAndBackDisablesApplyAgain) {
    start();
    runDialog([](SettingsView* view) {
        // A check box answers only clicks on its box or its text, so the click is aimed near the
        // left edge; the centre of a wide widget may be empty space.
        QTest::mouseClick(view->ui.TurnTrace, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
        EXPECT_TRUE(view->ui.Apply->isEnabled());
        QTest::mouseClick(view->ui.TurnTrace, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
        EXPECT_FALSE(view->ui.Apply->isEnabled());

        // Turns to the field's page first, so that it is visible when the keys arrive.
        view->ui.PageDownloads->click();
        QTest::keyClicks(view->ui.DownloadLocalizations, "en");
        EXPECT_TRUE(view->ui.Apply->isEnabled());
        // Two characters were typed, so two backspaces bring back the empty text the dialog opened
        // with. Apply depends on the difference from the model, not on whether something was
        // touched.
        QTest::keyClick(view->ui.DownloadLocalizations, Qt::Key_Backspace);
        QTest::keyClick(view->ui.DownloadLocalizations, Qt::Key_Backspace);
        EXPECT_FALSE(view->ui.Apply->isEnabled());

        view->ui.PageConnections->click();
        // One step from the factory value gives 61 instead of 60, and the step back restores it.
        view->ui.TimeoutConnection->stepUp();
        EXPECT_TRUE(view->ui.Apply->isEnabled());
        view->ui.TimeoutConnection->stepDown();
        EXPECT_FALSE(view->ui.Apply->isEnabled());
        view->ui.Cancel->click();
    });
}

TEST_F(SettingsPresenterTest, ApplyCommitsAndKeepsTheDialogOpen) {
    start();
    QSignalSpy changed(settingsPresenter(), SIGNAL(settingsChanged()));
    runDialog([&](SettingsView* view) {
        QTest::mouseClick(view->ui.TurnTrace, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
        view->ui.Apply->click();
        // Counted while the dialog is still open, so the signal comes from Apply and not from
        // closing.
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(value("TurnTrace")->variant(), true);
        EXPECT_FALSE(view->ui.Apply->isEnabled());
        EXPECT_TRUE(view->isVisible());
        // A disabled button ignores click(), so Apply is enabled by hand to reach the commit a
        // second time. The count stays at 1 because dialog and model already agree.
        view->ui.Apply->setEnabled(true);
        view->ui.Apply->click(); // nothing differs any more
        EXPECT_EQ(changed.count(), 1);
        view->ui.Cancel->click();
    });
    // Cancel after Apply takes back nothing that was already committed.
    EXPECT_EQ(value("TurnTrace")->variant(), true);
}

TEST_F(SettingsPresenterTest, RestoreFillsTheCopyOnlyAndLeavesDownloadsConsentAndSchedule) {
    start();
    setNonDefaultModel();
    value("AgreedWithOrv")->setValue(true);
    // The schedule has no widget in this dialog, so only the model can show whether Restore
    // touched it.
    value("ShedulerType")->setValue(2);
    QSignalSpy changed(settingsPresenter(), SIGNAL(settingsChanged()));
    runDialog([&](SettingsView* view) {
        view->ui.RestoreSettings->click();
        // The model holds 120 and 3128 at this point, so 60 and 8080 can only come from the
        // restored copy.
        EXPECT_EQ(view->ui.TimeoutConnection->value(), 60);
        EXPECT_EQ(view->ui.PortProxyServer->value(), 8080);
        EXPECT_FALSE(view->ui.UseProxyServer->isChecked());
        EXPECT_TRUE(view->ui.MoveToCurrentFolder->isChecked());
        EXPECT_TRUE(view->ui.AddIconToTray->isChecked());
        EXPECT_TRUE(view->ui.DeleteIfSize->isChecked());
        // Neither the download languages nor the consent goes back to a factory value; both still
        // show what the model was given above.
        EXPECT_EQ(view->ui.DownloadLocalizations->text(), "en;de");
        EXPECT_TRUE(view->ui.AgreedWithOrv->isChecked());
        // Restoring counts as an edit, since the copy now differs from the model, for example 60
        // against 120.
        EXPECT_TRUE(view->ui.Apply->isEnabled());
        view->ui.Cancel->click();
    });
    // Cancel discards the restored copy, so there is no signal and the model keeps its values.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(value("TimeoutConnection")->variant(), 120);
    EXPECT_EQ(value("PortProxyServer")->variant(), 3128);

    // Restore and OK: the factory values, but not the downloads, the consent or the schedule.
    runDialog([](SettingsView* view) {
        EXPECT_EQ(view->ui.TimeoutConnection->value(), 120); // the model's again
        view->ui.RestoreSettings->click();
        // A name that Restore left relative is replaced by an empty one before OK, while an
        // absolute name is kept.
        view->ui.ReportFileName->setText(QFileInfo(view->ui.ReportFileName->text()).isAbsolute()
                                             ? view->ui.ReportFileName->text()
                                             : QString()); // not "report.txt" in the shared current folder
        view->ui.Ok->click();
    });
    // The spy has watched both dialogs; the single signal belongs to this OK, as the cancelled one
    // gave none.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(value("TimeoutConnection")->variant(), 60);
    EXPECT_EQ(value("UseProxyServer")->variant(), false);
    EXPECT_EQ(value("DownloadLocalizations")->variant(), "en;de");
    EXPECT_EQ(value("AgreedWithOrv")->variant(), true);
    EXPECT_EQ(value("ShedulerType")->variant(), 2);
}

TEST_F(SettingsPresenterTest, TheReportSizeIsKeptBetween64And4194240) {
    // Both bounds are tried on and beside the limit: 99999999 drops to 4194240, 4194239 stays, 65
    // and 64 stay, and 1 rises to 64. Empty text is treated like a value that is too small.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"99999999", "4194240"},
                 {"4194240", "4194240"},
                 {"4194239", "4194239"},
                 {"65", "65"},
                 {"64", "64"},
                 {"1", "64"},
                 {"", "64"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each row begins with a fresh dialog and model, so no row sees the size committed by the
        // one before.
        ReleaseHeld();
        start();
        runDialog([&](SettingsView* view) {
            view->ui.PageReports->click();
            // setText() is not held back by a validator and does not finish an edit, so the raw
            // text stays until the key press below.
            view->ui.SizeLogFileValue->setText(QString::fromLatin1(c.typed));
            // Finishing an edit in any line edit re-checks the size (the size field itself reports a
            // finished edit only for an acceptable text).
            QTest::keyClick(view->ui.DownloadLocalizations, Qt::Key_Return);
            EXPECT_EQ(view->ui.SizeLogFileValue->text(), c.kept);
            // When the kept size equals the model's, Apply is off and would ignore the click.
            // Enabling it lets each row take the same path.
            view->ui.Apply->setEnabled(true);
            view->ui.Apply->click();
            view->ui.Cancel->click();
        });
        // The size is kept as text, so it is compared with a string, not a number.
        EXPECT_EQ(value("SizeLogFileValue")->variant(), c.kept);
        settings.reset();
    }
}

TEST_F(SettingsPresenterTest, FinishingTheSizeEditCorrectsIt) {
    start();
    runDialog([](SettingsView* view) {
        view->ui.PageReports->click();
        // The text is typed and finished in the size field itself, so here the correction has to
        // come from that field's own finished edit and not from another line edit.
        view->ui.SizeLogFileValue->clear();
        QTest::keyClicks(view->ui.SizeLogFileValue, "99999999");
        QTest::keyClick(view->ui.SizeLogFileValue, Qt::Key_Return);
        EXPECT_EQ(view->ui.SizeLogFileValue->text(), "4194240");
        view->ui.Cancel->click();
    });
}

TEST_F(SettingsPresenterTest, FinishingAnyEditWithAnEmptySizeSetsTheSmallest) {
    start();
    runDialog([](SettingsView* view) {
        view->ui.SizeLogFileValue->clear();
        view->ui.PageConnections->click();
        // Both proxy switches are turned on first, so that the address field can take the focus
        // and the keys.
        view->ui.UseProxyServer->setChecked(true);
        view->ui.UseSpecifiedProxyServerSettings->setChecked(true);
        view->ui.AddressProxyServer->setFocus();
        QTest::keyClicks(view->ui.AddressProxyServer, "proxy");
        // Finishes the edit in the address field only; the size was left empty on another page and
        // still becomes 64.
        QTest::keyClick(view->ui.AddressProxyServer, Qt::Key_Return);
        EXPECT_EQ(view->ui.SizeLogFileValue->text(), "64");
        view->ui.Cancel->click();
    });
}

TEST_F(SettingsPresenterTest, TheReportFileFactsComeFromTheFileAndFollowItsClearing) {
    start();
    // The label is built from a translated prefix, a space, the number and the translated unit
    // with nothing between the last two, so the expectations are assembled from the same texts in
    // the active language.
    const QString prefixSize = localization->translate("SizeLogFileText", "") + " ";
    const QString bytes = localization->translate("Byte", "");
    // A missing file: size 0 and no times.
    runDialog([&](SettingsView* view) {
        EXPECT_EQ(view->ui.SizeLogFileText->text(), prefixSize + "0" + bytes);
        EXPECT_EQ(view->ui.DataCreatedLogFileText->text(),
                  localization->translate("DataCreatedLogFileText", "") + " ");
        EXPECT_EQ(view->ui.DataModifiedLogFileText->text(),
                  localization->translate("DataModifiedLogFileText", "") + " ");
        EXPECT_EQ(view->ui.DataAccessedLogFileText->text(),
                  localization->translate("DataAccessedLogFileText", "") + " ");
        view->ui.Cancel->click();
    });

    // Comes from the presenter's own container and writes the report that the dialog describes.
    QPlimbPointer<IReportsManager> reports(container.get(), "*");
    reports->appendReportFile("A line of the report");
    // QFileInfo keeps the facts it has read, so this object goes on describing the file as it was
    // before the clearing.
    const QFileInfo file(reportFile());
    ASSERT_GT(file.size(), 0);
    QSignalSpy cleared(settingsPresenter(), SIGNAL(reportCleared()));
    runDialog([&](SettingsView* view) {
        EXPECT_EQ(view->ui.SizeLogFileText->text(), prefixSize + QString::number(file.size()) + bytes);
        EXPECT_EQ(view->ui.DataModifiedLogFileText->text(),
                  localization->translate("DataModifiedLogFileText", "") + " " +
                      QLocale::system().toString(file.lastModified(), QLocale::ShortFormat));
        // The creation time is only required to be present; the exact format is checked on the
        // modification time above.
        EXPECT_NE(view->ui.DataCreatedLogFileText->text(),
                  localization->translate("DataCreatedLogFileText", "") + " ");
        view->ui.PageReports->click();
        view->ui.clearReport->click();
        // Clearing acts at once, without OK or Apply, and the size label follows while the dialog
        // is still open.
        EXPECT_EQ(cleared.count(), 1);
        EXPECT_EQ(view->ui.SizeLogFileText->text(), prefixSize + "0" + bytes);
        view->ui.Cancel->click();
    });
    // A new QFileInfo is needed to see the present size. The Cancel above did not bring the old
    // contents back.
    EXPECT_EQ(QFileInfo(reportFile()).size(), 0);
    // Lets go of the reports manager before the fixture takes its container down.
    reports.release();
}

TEST_F(SettingsPresenterTest, WithoutAReportFileNameTheFactsAreOfReportTxtInTheCurrentFolder) {
    start();
    // The fallback name is relative, so the temporary folder is made the current one for this test
    // to keep other files out of it.
    bridge_test::CurrentFolder current(folder.path());
    // Seven bytes, which the size label must show as 7.
    presenter_test::writeFile(folder.filePath("report.txt"), "1234567");
    value("ReportFileName")->setValue(QString());
    runDialog([&](SettingsView* view) {
        EXPECT_EQ(view->ui.SizeLogFileText->text(), localization->translate("SizeLogFileText", "") + " 7" +
                                                        localization->translate("Byte", ""));
        view->ui.Cancel->click();
    });
}

TEST_F(SettingsPresenterTest, LanguagesAndTheLanguageChangeReachTheView) {
    ISettingsPresenter* presenter = settingsPresenter();
    // The list is dropped by the view; the slot is reachable by name, also queued.
    EXPECT_TRUE(QMetaObject::invokeMethod(presenter, "setLanguagesList", Qt::QueuedConnection,
                                          Q_ARG(QList<QString>, QList<QString>({"en", "de"}))));
    // Delivers the queued call. Queued arguments are copied, so the call is accepted only if the
    // list's type is known to the meta-object system.
    QCoreApplication::processEvents();
    presenter->languageChanged();
    EXPECT_EQ(settingsView()->windowTitle(), localization->translate("SettingsWindowsTitle", ""));
    EXPECT_EQ(settingsView()->ui.TurnTrace->text(), localization->text("TurnTrace", ""));
}

// What the dialog does not show keeps the model's values when they change while it is open: the end
// of a run writes the last update and its result, a restored or newer catalogue the configuration
// version. Committing whole groups would put the opening moment's values back.
TEST_F(SettingsPresenterTest, ValuesTheDialogDoesNotShowKeepTheirChangesMadeWhileItIsOpen) {
    start();
    value("ConfigVersion")->setValue(QStringLiteral("4.0"));
    const QDateTime finished(QDate(2024, 3, 15), QTime(11, 30));
    // Each way of closing commits something, and none of the commits may write back values the
    // dialog took at its opening. The "apply" pass needs a Cancel afterwards, because Apply leaves
    // the dialog open.
    for (const char* closing : {"ok", "apply", "restore and ok"}) {
        SCOPED_TRACE(closing);
        runDialog([&](SettingsView* view) {
            // Written inside the action, when the dialog is already open and shows the earlier
            // state, as a run ending in the background would do.
            value("LastUpdate")->setValue(finished);
            value("ReturnCodeDesc")->setValue(QStringLiteral("All_files_are_up-to-date"));
            value("ConfigVersion")->setValue(QStringLiteral("4.1"));
            if (QByteArray(closing) == "restore and ok") {
                view->ui.RestoreSettings->click();
                // Restore also resets the report's name, so it is pointed back to the test's own
                // file before the commit.
                view->ui.ReportFileName->setText(reportFile());
            }
            // Gives the commit something to do. With no shown difference OK and Apply write
            // nothing, and the checks below would pass without testing anything.
            view->ui.TurnTrace->setChecked(!view->ui.TurnTrace->isChecked());
            if (QByteArray(closing) == "apply") {
                view->ui.Apply->click();
                view->ui.Cancel->click();
            } else {
                view->ui.Ok->click();
            }
        });
        EXPECT_EQ(value("LastUpdate")->variant(), finished);
        EXPECT_EQ(value("ReturnCodeDesc")->variant(), "All_files_are_up-to-date");
        EXPECT_EQ(value("ConfigVersion")->variant(), "4.1");
        // Puts the three values back so that the next pass changes them again; a value already at
        // "4.1" could not show whether a commit had overwritten it.
        value("ReturnCodeDesc")->setValue(QString());
        value("ConfigVersion")->setValue(QStringLiteral("4.0"));
        value("LastUpdate")->setValue(QDateTime());
    }
}

// The consent changed and committed by OK is in the agreements record when the dialog has closed, as
// the settings model has it.
TEST_F(SettingsPresenterTest, OkRecordsTheChangedConsentWithTheSettings) {
    start();
    runDialog([](SettingsView* view) {
        // Clicked like a user would, near the left edge where the box itself is.
        QTest::mouseClick(view->ui.AgreedWithOrv, Qt::LeftButton, Qt::NoModifier, QPoint(8, 10));
        view->ui.Ok->click();
    });
    EXPECT_EQ(value("AgreedWithOrv")->variant(), true);
    // Starts as false, so a true value below can only have been written by the record.
    bool orv = false;
    ASSERT_EQ(agreementsRecord()->GetOrv(&orv), 0);
    EXPECT_TRUE(orv);
    // One OK leads to exactly one registration, even though the consent is committed together with
    // the other settings.
    EXPECT_EQ(DialogProcessor::current->registrations, 1);
}

} // namespace
