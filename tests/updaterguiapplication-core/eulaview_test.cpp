// The EULA and privacy-policy dialog in the test program's process: its form and texts, the boxes and
// the OK button as a table of clicks (with screenshots), OK recording the time and both facts through
// the update processor's record and ending the modal run without the rejection path, and the system
// exception of each failing step. The ways out that end the process are tested in child processes
// (agreementstart_test.cpp).
#include "dialogtest.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

class EulaDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        if (!HasFatalFailure())
            registerProcessor();
    }

    template <class T>
    static T* child(QWidget* view, const char* name) {
        T* widget = view->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

TEST_F(EulaDialog, ShowsItsFormWithTheTablesTextsAndTheLicence) {
    EulaView view(localization, &container);
    EXPECT_EQ(view.minimumSize(), QSize(446, 453));
    EXPECT_EQ(view.maximumSize(), QSize(446, 453));
    EXPECT_EQ(view.windowTitle(), localization->text("dialogEula", ""));
    EXPECT_FALSE(view.windowTitle().isEmpty());
    EXPECT_TRUE(view.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(view.windowIcon().isNull());
    EXPECT_FALSE(view.isModal()); // modal because it is executed

    expectGeometries(&view, {
                                {"textBrowserAgreements", {20, 40, 401, 231}},
                                {"verticalLayoutWidget", {20, 280, 401, 121}},
                                {"buttonCancel", {240, 420, 91, 23}},
                                {"buttonOk", {340, 420, 91, 23}},
                            });
    EXPECT_EQ(child<QLabel>(&view, "labelEula")->pos(), QPoint(20, 10)); // sized to its text

    const QStringList keys = {"buttonCancel",          "buttonOk",  "checkboxEula",
                              "checkboxPrivacyPolicy", "labelEula", "textBrowserAgreements"};
    expectRegisteredTexts(view, &view, keys, "textBrowserAgreements");

    auto* browser = child<QTextBrowser>(&view, "textBrowserAgreements");
    EXPECT_EQ(browser->toPlainText().trimmed(),
              fileText(QStringLiteral(GUI_DATA_DIR "/license.txt")).trimmed());
    EXPECT_TRUE(browser->isReadOnly());
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(child<QPushButton>(&view, "buttonOk")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&view, "checkboxEula")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&view, "checkboxPrivacyPolicy")->isChecked());
}

TEST_F(EulaDialog, EnablesOkOnlyWhileBothBoxesAreTicked) {
    const struct {
        QStringList clicks;
        bool okEnabled;
        const char* screenshot;
    } cases[] = {
        {{}, false, "eula_unticked"},
        {{"checkboxEula"}, false, nullptr},
        {{"checkboxPrivacyPolicy"}, false, nullptr},
        {{"checkboxEula", "checkboxPrivacyPolicy"}, true, "eula_ticked"},
        {{"checkboxPrivacyPolicy", "checkboxEula"}, true, nullptr},
        {{"checkboxEula", "checkboxPrivacyPolicy", "checkboxEula"}, false, nullptr},
        {{"checkboxEula", "checkboxPrivacyPolicy", "checkboxPrivacyPolicy"}, false, nullptr},
        {{"checkboxEula", "checkboxEula", "checkboxPrivacyPolicy"}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.clicks.join(',')));
        EulaView view(localization, &container);
        show(&view);
        for (const QString& box : c.clicks)
            clickCheckBox(child<QCheckBox>(&view, qPrintable(box)));
        EXPECT_EQ(child<QPushButton>(&view, "buttonOk")->isEnabled(), c.okEnabled);
        if (c.screenshot)
            saveScreenshot(&view, c.screenshot);
        view.hide();
    }
    EXPECT_EQ(storedAgreements(), AgreementsState()); // ticking records nothing
}

TEST_F(EulaDialog, OkRecordsTheTimeAndBothFactsAndEndsTheModalRunWithoutRejecting) {
    EulaView view(localization, &container);
    QSignalSpy rejected(&view, &QDialog::rejected);
    QSignalSpy finished(&view, &QDialog::finished);
    const std::uint64_t before = AgreementsRecord::now();
    QTimer::singleShot(50, &view, [&view] {
        clickCheckBox(view.findChild<QCheckBox*>("checkboxEula"));
        clickCheckBox(view.findChild<QCheckBox*>("checkboxPrivacyPolicy"));
        QTest::mouseClick(view.findChild<QPushButton*>("buttonOk"), Qt::LeftButton);
    });
    QTimer::singleShot(5000, &view, &QDialog::accept);     // ends the run should OK not end it
    EXPECT_EQ(view.executeView(), int(QDialog::Rejected)); // hidden, neither accepted nor rejected
    const std::uint64_t after = AgreementsRecord::now();

    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_EQ(finished.count(), 0);
    const AgreementsState stored = storedAgreements();
    EXPECT_TRUE(stored.eula);
    EXPECT_TRUE(stored.privacyPolicy);
    EXPECT_GE(stored.eulaAcceptanceTime, before);
    EXPECT_LE(stored.eulaAcceptanceTime, after);
    EXPECT_FALSE(stored.orvWasSet);
    EXPECT_EQ(stored.orvFactChangeTime, 0u);
}

// Return, pressed where the dialog has its focus, is OK's: nothing (and the dialog stays) while OK is
// disabled, the acceptance once both boxes are ticked. (Cancel, were it to take Return, would end the
// test program with status 254.)
TEST_F(EulaDialog, ReturnAcceptsOnlyOnceBothBoxesAreTicked) {
    EulaView view(localization, &container);
    QList<bool> openAfterReturn;
    QTimer::singleShot(50, &view, [&] {
        for (const char* box : {"checkboxEula", "checkboxPrivacyPolicy"}) {
            QTest::keyClick(view.focusWidget() ? view.focusWidget() : &view, Qt::Key_Return);
            openAfterReturn.append(view.isVisible());
            clickCheckBox(view.findChild<QCheckBox*>(box));
        }
        QTest::keyClick(view.focusWidget(), Qt::Key_Return);
    });
    QTimer::singleShot(5000, &view, &QDialog::accept); // ends the run should Return not end it
    view.executeView();
    EXPECT_EQ(openAfterReturn, (QList<bool>{true, true}));
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(storedAgreements().eula);
    EXPECT_TRUE(storedAgreements().privacyPolicy);
}

class EulaRecordFailure : public DialogTest {};

TEST_F(EulaRecordFailure, EachFailingStepRaisesItsSystemExceptionAndKeepsTheDialog) {
    const struct {
        const char* failing; // the setter that fails; "" none, null: no record at all
        const char* message;
        std::vector<std::string> calls;
    } cases[] = {
        {nullptr, "Can't access agreements", {}},
        {"SetEulaAcceptanceTime", "Can't set eula acceptance time", {"SetEulaAcceptanceTime"}},
        {"SetEula", "Can't set EULA acceptance fact", {"SetEulaAcceptanceTime", "SetEula"}},
        {"SetPrivacyPolicy",
         "Can't set privacy policy acceptance fact",
         {"SetEulaAcceptanceTime", "SetEula", "SetPrivacyPolicy"}},
        {"", nullptr, {"SetEulaAcceptanceTime", "SetEula", "SetPrivacyPolicy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing ? c.failing : "no record");
        std::vector<std::string> calls;
        const std::unique_ptr<QPlimbContainer> failing = failingContainer(&calls, c.failing);
        EulaView view(localization, failing.get());
        show(&view);
        if (c.message) {
            expectSystemException([&view] { view.okButtonClicked(); }, "eulaview", c.message,
                                  c.failing ? RecordingAgreementsImpl::failure
                                            : oru::codes::invalid_argument);
            EXPECT_TRUE(view.isVisible());
        } else {
            view.okButtonClicked();
            EXPECT_FALSE(view.isVisible());
        }
        EXPECT_EQ(calls, c.calls);
    }
}

} // namespace
