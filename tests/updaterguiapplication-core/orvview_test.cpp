// The Orv statistics dialog in the test program's process: its form and texts, the box and the OK button
// (with screenshots), the decision that OK and Cancel record (setting and its notification, the record
// read back by a fresh locator, the settings file), Escape and the close button recording nothing, and
// the system exception of each failing step.
#include "dialogtest.h"

#include "settings/agreementsettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class OrvDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        if (!HasFatalFailure())
            registerProcessor();
    }

    // Resolved anew on each call. The tests rely on this being the same setting the view changes,
    // or a spy placed on it would miss the notification.
    BindableBool* agreedWithOrv() {
        return container.resolve<IUpdaterConfigurationModel>("*")->agreementSettings()->AgreedWithOrv();
    }

    // The setting as the settings file holds it, or a null variant.
    QVariant storedSetting() {
        // The group comes before the slash: this is the key AgreedWithOrv in the section
        // [AgreementSettings]. A missing key gives the null variant.
        return QSettings(settingsFile(), QSettings::IniFormat).value("AgreementSettings/AgreedWithOrv");
    }
};

TEST_F(OrvDialog, ShowsItsFormWithTheTablesTextsAndTheAgreement) {
    OrvView view(localization, &container);
    // Equal minimum and maximum sizes fix the dialog's size, which suits the absolute widget
    // positions checked below.
    EXPECT_EQ(view.minimumSize(), QSize(446, 433));
    EXPECT_EQ(view.maximumSize(), QSize(446, 433));
    EXPECT_EQ(view.windowTitle(), localization->text("dialogOrv", ""));
    EXPECT_FALSE(view.windowTitle().isEmpty());
    EXPECT_TRUE(view.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(view.windowIcon().isNull());

    expectGeometries(&view, {
                                {"textBrowserOrvAgreement", {20, 40, 401, 231}},
                                {"checkboxOrv", {20, 280, 411, 51}},
                                {"buttonCancel", {240, 400, 91, 23}},
                                {"buttonOk", {340, 400, 91, 23}},
                            });
    EXPECT_EQ(view.findChild<QLabel*>("labelOrv")->pos(), QPoint(20, 10));

    const QStringList keys = {"buttonCancel", "buttonOk", "checkboxOrv", "labelOrv",
                              "textBrowserOrvAgreement"};
    expectRegisteredTexts(view, &view, keys, "textBrowserOrvAgreement");

    auto* browser = view.findChild<QTextBrowser*>("textBrowserOrvAgreement");
    QFile text(QStringLiteral(GUI_DATA_DIR "/orv.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly | QIODevice::Text));
    // Text mode has turned any CR LF in the file into a plain newline, as toPlainText() uses, and
    // trimming both sides leaves out white space at the ends, such as a final newline.
    EXPECT_EQ(browser->toPlainText().trimmed(), QString::fromUtf8(text.readAll()).trimmed());
    // With openLinks off, a clicked link doesn't make the browser load another page in place of
    // the agreement.
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(view.findChild<QPushButton*>("buttonOk")->isEnabled());
}

TEST_F(OrvDialog, EnablesOkOnlyWhileTheBoxIsTicked) {
    OrvView view(localization, &container);
    show(&view);
    auto* box = view.findChild<QCheckBox*>("checkboxOrv");
    auto* ok = view.findChild<QPushButton*>("buttonOk");
    saveScreenshot(&view, "orv_unticked");
    clickCheckBox(box);
    EXPECT_TRUE(ok->isEnabled());
    saveScreenshot(&view, "orv_ticked");
    clickCheckBox(box);
    EXPECT_FALSE(ok->isEnabled());
    // Ticking and unticking must leave the record at its defaults, since a decision is stored by a
    // button and not by the box.
    EXPECT_EQ(storedAgreements(), AgreementsState());
}

// OK with an unticked box has no case, because the button is disabled then. Cancel with a ticked
// box stores true: the state of the box counts, not the button that was pressed.
TEST_F(OrvDialog, OkAndCancelRecordTheStateOfTheBox) {
    const struct {
        const char* name;
        bool tick;
        const char* button;
    } cases[] = {
        {"OK ticked", true, "buttonOk"},
        {"Cancel unticked", false, "buttonCancel"},
        {"Cancel ticked", true, "buttonCancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the setting true, so each case starts again from false. This comes
        // before the spy is made, which keeps the reset out of its count.
        agreedWithOrv()->setValue(false);
        OrvView view(localization, &container);
        // valueChanged is overloaded. The bool version is picked so that the first recorded
        // argument is the new value.
        QSignalSpy notified(agreedWithOrv(), qOverload<bool>(&BindableBool::valueChanged));
        QSignalSpy rejected(&view, &QDialog::rejected);
        const std::uint64_t before = AgreementsRecord::now();
        // executeView() blocks in its own event loop, so the clicks have to be queued beforehand
        // and run from inside that loop.
        QTimer::singleShot(50, &view, [&view, &c] {
            if (c.tick)
                clickCheckBox(view.findChild<QCheckBox*>("checkboxOrv"));
            QTest::mouseClick(view.findChild<QPushButton*>(c.button), Qt::LeftButton);
        });
        // Accepting, not rejecting, makes a stuck run visible: it would return Accepted and fail
        // the next check, whereas a reject would return the expected value.
        QTimer::singleShot(5000, &view, &QDialog::accept);     // ends the run should the button not end it
        // A dialog that is merely hidden leaves exec() with result 0, which equals Rejected. The
        // spy on rejected() tells this apart from a real reject.
        EXPECT_EQ(view.executeView(), int(QDialog::Rejected)); // hidden, neither accepted nor rejected
        const std::uint64_t after = AgreementsRecord::now();

        EXPECT_FALSE(view.isVisible());
        EXPECT_EQ(rejected.count(), 0);
        // Fatal on failure, because the next line reads the first entry. With "Cancel unticked"
        // the setting goes from false to false and must still notify once.
        ASSERT_EQ(notified.count(), 1); // also when the value stays false
        EXPECT_EQ(notified.at(0).at(0).toBool(), c.tick);
        EXPECT_EQ(agreedWithOrv()->variant().toBool(), c.tick);
        const AgreementsState stored = storedAgreements();
        EXPECT_TRUE(stored.orvWasSet);
        EXPECT_EQ(stored.orv, c.tick);
        // The two readings of the clock around the run bracket the stored time, so no exact value
        // is needed.
        EXPECT_GE(stored.orvFactChangeTime, before);
        EXPECT_LE(stored.orvFactChangeTime, after);
        EXPECT_FALSE(stored.eula);
        EXPECT_FALSE(stored.privacyPolicy);
        // Compared as text, which works whether the variant holds a string or a bool: QVariant
        // turns a bool into "true" or "false" too.
        EXPECT_EQ(storedSetting().toString(), c.tick ? "true" : "false");
    }
    // The rest of the settings file is kept.
    const QSettings delivered(QStringLiteral(GUI_DATA_DIR "/updater.ini"), QSettings::IniFormat);
    const QSettings written(settingsFile(), QSettings::IniFormat);
    QStringList keys = delivered.allKeys();
    // This loop runs before the decision's own key is added to the list, as that key has no
    // delivered value to compare with.
    for (const QString& key : keys)
        EXPECT_EQ(written.value(key), delivered.value(key)) << qPrintable(key);
    // Should the delivered file already hold this key, the duplicate is removed. Both lists are
    // then sorted, so only the set of keys matters.
    keys.append("AgreementSettings/AgreedWithOrv");
    keys.removeDuplicates();
    keys.sort();
    QStringList writtenKeys = written.allKeys();
    writtenKeys.sort();
    EXPECT_EQ(writtenKeys, keys);
}

// Return, pressed where the dialog has its focus, is OK's: nothing while the box is unticked, the
// decision once it is ticked.
TEST_F(OrvDialog, ReturnRecordsOnlyATickedBox) {
    OrvView view(localization, &container);
    bool stillOpen = false;
    QTimer::singleShot(50, &view, [&] {
        QTest::keyClick(view.focusWidget() ? view.focusWidget() : &view, Qt::Key_Return);
        // Taken in the middle of the run, between the two key presses, because after executeView()
        // the dialog is closed and the decision stored.
        stillOpen = view.isVisible() && !storedAgreements().orvWasSet;
        clickCheckBox(view.findChild<QCheckBox*>("checkboxOrv"));
        QTest::keyClick(view.focusWidget(), Qt::Key_Return);
    });
    // A run ended here fails the checks below, since rejecting stores no decision and orvWasSet
    // stays false.
    QTimer::singleShot(5000, &view, &QDialog::reject); // ends the run should Return not end it
    view.executeView();
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(view.isVisible());
    const AgreementsState stored = storedAgreements();
    EXPECT_TRUE(stored.orvWasSet);
    EXPECT_TRUE(stored.orv);
    EXPECT_EQ(storedSetting().toString(), "true");
}

// The box is ticked before the dialog is left, so there is a choice that could have been stored by
// mistake. The record, the notification count and the bytes of the settings file must all show
// that it wasn't.
TEST_F(OrvDialog, EscapeAndTheCloseButtonRecordNothing) {
    const QByteArray settings = fileBytes(settingsFile());
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        OrvView view(localization, &container);
        QSignalSpy notified(agreedWithOrv(), &BindableObject::valueChanged);
        QTimer::singleShot(50, &view, [&view, escape] {
            clickCheckBox(view.findChild<QCheckBox*>("checkboxOrv"));
            if (escape)
                QTest::keyClick(&view, Qt::Key_Escape);
            else
                view.close();
        });
        // As in the test of the buttons, a fallback that accepts gives a result other than the
        // expected Rejected.
        QTimer::singleShot(5000, &view, &QDialog::accept);
        EXPECT_EQ(view.executeView(), int(QDialog::Rejected));
        EXPECT_EQ(notified.count(), 0);
    }
    EXPECT_EQ(storedAgreements(), AgreementsState());
    EXPECT_EQ(fileBytes(settingsFile()), settings);
}

// Built on DialogTest directly, so registerProcessor() isn't called by the fixture. Each case
// makes a container of its own instead.
class OrvRecordFailure : public DialogTest {};

// Fixes the order of the work behind OK: first the setting, then the three calls on the record,
// last the file. Each row lists the calls up to and including the failing one. When
// SetOrvFactChangeTime fails, for example, SetOrvWasSet has already run and SetOrv must not
// follow.
TEST_F(OrvRecordFailure, EachFailingStepRaisesItsSystemExceptionAfterTheSettingBeforeTheFile) {
    const struct {
        const char* failing; // null: no record at all
        const char* message;
        std::vector<std::string> calls;
    } cases[] = {
        {nullptr, "Can't access agreements", {}},
        {"SetOrvWasSet", "Can't set the fact that orv agreement was set", {"SetOrvWasSet"}},
        {"SetOrvFactChangeTime",
         "Can't set the orv fact change time",
         {"SetOrvWasSet", "SetOrvFactChangeTime"}},
        {"SetOrv", "Can't set orv agreement", {"SetOrvWasSet", "SetOrvFactChangeTime", "SetOrv"}},
    };
    const QByteArray settings = fileBytes(settingsFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing ? c.failing : "no record");
        std::vector<std::string> calls;
        // Declared before the view, and so destroyed after it, because the view is given a plain
        // pointer to this container.
        const std::unique_ptr<QPlimbContainer> failing = failingContainer(&calls, c.failing);
        // A singleton, so that the model resolved at the end of the case is the one the view has
        // changed.
        failing->registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(
            Lifestyle(LifestyleSingleton));
        failing->registerType<IConfigurationFileManager, TestConfigurationFileManager>();
        OrvView view(localization, failing.get());
        show(&view);
        clickCheckBox(view.findChild<QCheckBox*>("checkboxOrv"));
        // The slot is called directly, not through a mouse click, so the exception reaches the
        // test without having to pass through Qt's event handling.
        expectSystemException([&view] { view.okButtonClicked(); }, "orvview", c.message,
                              c.failing ? RecordingAgreementsImpl::failure : oru::codes::invalid_argument);
        EXPECT_EQ(calls, c.calls);
        // The setting is already true although the record failed: nothing rolls it back.
        EXPECT_TRUE(failing->resolve<IUpdaterConfigurationModel>("*")
                        ->agreementSettings()
                        ->AgreedWithOrv()
                        ->variant()
                        .toBool());
        // Unchanged bytes show that the failure came before the settings were written.
        EXPECT_EQ(fileBytes(settingsFile()), settings);
        EXPECT_TRUE(view.isVisible());
    }
}

} // namespace
