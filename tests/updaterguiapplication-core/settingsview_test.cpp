// The settings dialog's form and view: the widgets as designed (names, classes, parents, geometry,
// limits, default buttons, tab order, the current page's look), the 84 registry keys, the form's own
// reactions driven by clicks (pages, the proxy chain, the source pair, the report radios), the field
// checks and their messages, the consent recorded in the real agreements record by Apply and by OK,
// the record's failures, the choosers driven by a timer, retranslation and the four pages on screen.
#include "dialogfixture.h"
#include "formwidgets.h"
#include "screenshot.h"

#include "view/settingsview.h"

#include "rtl/exceptions.h"
#include "util/service_locator_impl.h"
#include "util/service_registration.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace dialog_test;

// Drives a real settings dialog with no presenter behind it, so what a test sees comes from the
// view alone. SetUp composes the container and builds the dialog on it; each test then acts on the
// widgets and reads back widget state, emitted signals or the stored record. Modal windows block
// the statement that opens them, so their handler has to be registered with whenModal before the
// click or the executeView call. SettingsConsentTest builds on this fixture and adds the
// agreements record as a second thing to check.
class SettingsViewTest : public DialogTest {
protected:
    // The order is fixed: the base prepares the environment, compose() provides the localization
    // and the container, and only then can the dialog be built, because it receives the container
    // as a raw pointer.
    void SetUp() override {
        DialogTest::SetUp();
        compose();
        view = std::make_unique<SettingsView>(localization, container.get());
    }
    // The dialog goes before the base class releases the rest, since it was built on a raw pointer
    // to the container and must not outlive it.
    void ReleaseHeld() override {
        view.reset();
        DialogTest::ReleaseHeld();
    }

    template <class T>
    T* widget(const char* name) {
        T* found = view->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    /// A click as the user makes it: on the caption's start for check boxes and radio buttons (their
    /// empty right part does not react), in the middle for other buttons.
    static void click(QAbstractButton* button) {
        // Worked example: TurnTrace is 471 wide and 20 high, so it is hit at (8, 10). Its centre
        // lies near x = 235, which can be past the end of a short caption, and a click there would
        // leave the box as it was.
        const bool captioned = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                          captioned ? QPoint(8, button->height() / 2) : button->rect().center());
    }

    /// The visible page panels, by name.
    QStringList visiblePages() {
        QStringList shown;
        // isVisibleTo asks whether the page would be visible if the dialog were, so the answer
        // depends on the page's own hidden flag and not on whether the dialog is already on
        // screen. The names come out in the order of this list.
        for (QWidget* page : {view->ui.widget_general, view->ui.widget_connection, view->ui.widget_download,
                              view->ui.widget_LogSettings})
            if (page->isVisibleTo(view.get()))
                shown << page->objectName();
        return shown;
    }

    /// Clicks the button and closes the field messages that follow, collecting their texts.
    QStringList clickAndCollectMessages(QAbstractButton* button, int expected) {
        // The list is shared with the handlers by value of the pointer, while next is captured by
        // reference. That works because button->click() runs the view's slot synchronously: the
        // messages open and close inside it, before this function returns.
        auto texts = std::make_shared<QStringList>();
        std::function<void(int)> next = [&, texts](int left) {
            if (left == 0)
                return;
            // One handler serves one message. With expected = 3 the first handler is armed here
            // with left = 3 and arms the following one with left = 2, and so on; at left = 0
            // nothing is armed, so a caller that passes 0 expects the click to open no message.
            whenModal(
                [&, texts, left](QWidget* modal) {
                    // The next handler is armed before this message is closed, because closing it
                    // hands control back to the view, which may open its next message straight
                    // away.
                    next(left - 1);
                    QString text;
                    closeMessage(modal, &text);
                    texts->append(text);
                },
                view.get());
        };
        next(expected);
        // Uses QAbstractButton::click(), which needs no mouse position but still does nothing on a
        // disabled button. Tests that press Apply therefore have to enable it first.
        button->click();
        return *texts;
    }

    std::unique_ptr<SettingsView> view;
};

// Each row gives object name, class, the parent's object name and the geometry. Rectangles are
// relative to the parent: PageGeneral at (10, 10) inside LeftColumn at (0, 32) is at (10, 42) in
// the dialog. The rows with an empty QRect() are the ones inside the layoutWidget and
// horizontalLayoutWidget panels, where a layout places the widgets. When the form is changed, the
// row has to change with it, and the pixel positions used by the tests below may move too.
const FormWidget formWidgets[] = {
    {"Header", "QWidget", "SettingsClass", QRect(0, 0, 714, 32)},
    {"SettingsHeaderWindowName", "QLabel", "Header", QRect(20, 6, 101, 20)},
    {"LeftColumn", "QWidget", "SettingsClass", QRect(0, 32, 210, 481)},
    {"PageGeneral", "QPushButton", "LeftColumn", QRect(10, 10, 190, 22)},
    {"PageConnections", "QPushButton", "LeftColumn", QRect(10, 40, 190, 22)},
    {"PageDownloads", "QPushButton", "LeftColumn", QRect(10, 70, 190, 22)},
    {"PageReports", "QPushButton", "LeftColumn", QRect(10, 100, 190, 22)},
    {"line", "QFrame", "SettingsClass", QRect(210, 33, 1, 479)},
    {"widget_general", "QWidget", "SettingsClass", QRect(210, 32, 511, 481)},
    {"widget_connection", "QWidget", "SettingsClass", QRect(210, 32, 511, 481)},
    {"widget_download", "QWidget", "SettingsClass", QRect(210, 32, 511, 481)},
    {"widget_LogSettings", "QWidget", "SettingsClass", QRect(210, 32, 511, 481)},
    {"footer", "QWidget", "SettingsClass", QRect(0, 510, 721, 32)},
    {"footer_2", "QWidget", "footer", QRect(0, 0, 721, 32)},
    {"layoutWidget_11", "QWidget", "footer_2", QRect(-1, 4, 715, 28)},
    {"RestoreSettings", "QPushButton", "layoutWidget_11", QRect()},
    {"Ok", "QPushButton", "layoutWidget_11", QRect()},
    {"Cancel", "QPushButton", "layoutWidget_11", QRect()},
    {"Apply", "QPushButton", "layoutWidget_11", QRect()},
    // General.
    {"groupNameGeneral", "QLabel", "widget_general", QRect(20, 10, 259, 20)},
    {"labelHeaderTextGeneralSettings", "QLabel", "widget_general", QRect(20, 40, 471, 41)},
    {"layoutWidget_6", "QWidget", "widget_general", QRect(20, 90, 471, 18)},
    {"labelGeneral", "QLabel", "layoutWidget_6", QRect()},
    {"Div2_4", "QFrame", "layoutWidget_6", QRect()},
    {"CreateCrashDumpFile", "QCheckBox", "widget_general", QRect(20, 120, 471, 20)},
    {"TurnTrace", "QCheckBox", "widget_general", QRect(20, 150, 471, 20)},
    {"AddIconToTray", "QCheckBox", "widget_general", QRect(20, 180, 481, 25)},
    {"TrayIconConfigurationWidget", "QWidget", "widget_general", QRect(10, 210, 491, 61)},
    {"AnimateIcon", "QCheckBox", "TrayIconConfigurationWidget", QRect(30, 0, 451, 20)},
    {"MinimizeProgramUponTermination", "QCheckBox", "TrayIconConfigurationWidget", QRect(30, 26, 461, 51)},
    {"AgreedWithOrv", "QCheckBox", "widget_general", QRect(20, 280, 471, 20)},
    // Connections.
    {"groupNameConnections", "QLabel", "widget_connection", QRect(20, 10, 259, 20)},
    {"labelHeaderTextOptionConnection", "QLabel", "widget_connection", QRect(20, 40, 471, 41)},
    {"layoutWidget_9", "QWidget", "widget_connection", QRect(20, 80, 468, 18)},
    {"SpaceConnection", "QLabel", "layoutWidget_9", QRect()},
    {"Div1_2", "QFrame", "layoutWidget_9", QRect()},
    {"horizontalLayoutWidget", "QWidget", "widget_connection", QRect(20, 100, 401, 22)},
    {"labelTimeOutConnection", "QLabel", "horizontalLayoutWidget", QRect()},
    {"TimeoutConnection", "QSpinBox", "horizontalLayoutWidget", QRect()},
    {"layoutWidget_12", "QWidget", "widget_connection", QRect(20, 140, 470, 18)},
    {"SpaceProxyServer", "QLabel", "layoutWidget_12", QRect()},
    {"Div2_5", "QFrame", "layoutWidget_12", QRect()},
    {"UsePassiveFtpMode", "QCheckBox", "widget_connection", QRect(20, 160, 471, 18)},
    {"UseProxyServer", "QCheckBox", "widget_connection", QRect(20, 190, 471, 18)},
    {"ProxyServerWidget", "QWidget", "widget_connection", QRect(10, 220, 481, 221)},
    {"AutomaticallyDetectProxyServerSettings", "QRadioButton", "ProxyServerWidget", QRect(30, 0, 441, 18)},
    {"UseSpecifiedProxyServerSettings", "QRadioButton", "ProxyServerWidget", QRect(30, 30, 451, 18)},
    {"SpecifiedProxyWidget", "QWidget", "ProxyServerWidget", QRect(40, 50, 391, 51)},
    {"labelProxyAdress", "QLabel", "SpecifiedProxyWidget", QRect(10, 0, 191, 16)},
    {"AddressProxyServer", "QLineEdit", "SpecifiedProxyWidget", QRect(10, 20, 221, 21)},
    {"Label_FileName_5", "QLabel", "SpecifiedProxyWidget", QRect(240, 20, 16, 16)},
    {"labelProxyPort", "QLabel", "SpecifiedProxyWidget", QRect(258, 0, 81, 16)},
    {"PortProxyServer", "QSpinBox", "SpecifiedProxyWidget", QRect(258, 20, 71, 21)},
    {"UseAuthenticationProxyServer", "QCheckBox", "ProxyServerWidget", QRect(10, 100, 471, 18)},
    {"ProxyAuthenticationWidget", "QWidget", "ProxyServerWidget", QRect(40, 120, 411, 51)},
    {"labelLoginProxyName", "QLabel", "ProxyAuthenticationWidget", QRect(10, 0, 151, 16)},
    {"UserNameProxyServer", "QLineEdit", "ProxyAuthenticationWidget", QRect(10, 20, 221, 21)},
    {"labelLoginProxyPassword", "QLabel", "ProxyAuthenticationWidget", QRect(260, 0, 141, 16)},
    {"PasswordProxyServer", "QLineEdit", "ProxyAuthenticationWidget", QRect(260, 20, 141, 21)},
    {"ByPassProxyServer", "QCheckBox", "ProxyServerWidget", QRect(10, 169, 471, 18)},
    // Downloads.
    {"groupNameDownload", "QLabel", "widget_download", QRect(20, 10, 259, 20)},
    {"labelHeaderTextOptionDownloads", "QLabel", "widget_download", QRect(20, 40, 471, 41)},
    {"layoutWidget", "QWidget", "widget_download", QRect(20, 81, 471, 18)},
    {"SpacelMoveUpdatesToFolder", "QLabel", "layoutWidget", QRect()},
    {"Div2", "QFrame", "layoutWidget", QRect()},
    {"widget", "QWidget", "widget_download", QRect(10, 102, 481, 151)},
    {"MoveToCurrentFolder", "QRadioButton", "widget", QRect(10, 0, 441, 17)},
    {"MoveToCustomFolder", "QRadioButton", "widget", QRect(10, 28, 441, 17)},
    {"CustomDirectoriesWidget", "QWidget", "widget", QRect(20, 46, 461, 80)},
    {"layoutWidget_555", "QWidget", "CustomDirectoriesWidget", QRect(10, 10, 451, 25)},
    {"labelUpdatesFolder", "QLabel", "layoutWidget_555", QRect()},
    {"UpdatesFolder", "QLineEdit", "layoutWidget_555", QRect()},
    {"ButtonSelectUpdatesFolder", "QToolButton", "layoutWidget_555", QRect()},
    {"layoutWidget_2", "QWidget", "CustomDirectoriesWidget", QRect(10, 42, 451, 27)},
    {"labelTempFolder", "QLabel", "layoutWidget_2", QRect()},
    {"TempFolder", "QLineEdit", "layoutWidget_2", QRect()},
    {"ButtonSelectTempFolder", "QToolButton", "layoutWidget_2", QRect()},
    {"ClearTempFolder", "QCheckBox", "widget", QRect(10, 123, 468, 17)},
    {"layoutWidget_4", "QWidget", "widget_download", QRect(20, 252, 471, 25)},
    {"SpacelSourceOfUpdates", "QLabel", "layoutWidget_4", QRect()},
    {"Div2_2", "QFrame", "layoutWidget_4", QRect()},
    {"CustomUpdatesSourceWidget", "QWidget", "widget_download", QRect(20, 278, 471, 71)},
    {"SourceTlabServer", "QRadioButton", "CustomUpdatesSourceWidget", QRect(0, 0, 479, 15)},
    {"layoutWidget_3", "QWidget", "CustomUpdatesSourceWidget", QRect(0, 21, 471, 31)},
    {"SourceCustom", "QRadioButton", "layoutWidget_3", QRect()},
    {"SourceCustomPath", "QLineEdit", "layoutWidget_3", QRect()},
    {"ButtonSelectSourceFolder", "QToolButton", "layoutWidget_3", QRect()},
    {"layoutWidget_5", "QWidget", "widget_download", QRect(20, 330, 471, 25)},
    {"SpacelAdvancedSettings", "QLabel", "layoutWidget_5", QRect()},
    {"Div3_2", "QFrame", "layoutWidget_5", QRect()},
    {"DownloadPatches", "QCheckBox", "widget_download", QRect(20, 360, 468, 17)},
    {"RetranslateDiffs", "QCheckBox", "widget_download", QRect(20, 390, 468, 17)},
    {"labelDownloadLocalizations", "QLabel", "widget_download", QRect(20, 420, 191, 16)},
    {"DownloadLocalizations", "QLineEdit", "widget_download", QRect(20, 440, 221, 21)},
    // Reports.
    {"headerReports", "QLabel", "widget_LogSettings", QRect(20, 10, 259, 20)},
    {"labelGroupDesc", "QLabel", "widget_LogSettings", QRect(20, 40, 471, 41)},
    {"layoutWidget_7", "QWidget", "widget_LogSettings", QRect(20, 80, 470, 18)},
    {"labelReports", "QLabel", "layoutWidget_7", QRect()},
    {"Div1", "QFrame", "layoutWidget_7", QRect()},
    {"SaveReportsToFile", "QCheckBox", "widget_LogSettings", QRect(20, 110, 451, 17)},
    {"WidgetReportFileName", "QWidget", "widget_LogSettings", QRect(30, 140, 461, 71)},
    {"labelReportFileName", "QLabel", "WidgetReportFileName", QRect(10, 0, 211, 16)},
    {"ReportFileName", "QLineEdit", "WidgetReportFileName", QRect(10, 20, 221, 21)},
    {"pushButtonSelectReportName", "QToolButton", "WidgetReportFileName", QRect(240, 20, 40, 21)},
    {"AppendToPreviousFile", "QCheckBox", "WidgetReportFileName", QRect(10, 50, 411, 17)},
    {"layoutWidget_8", "QWidget", "widget_LogSettings", QRect(20, 222, 471, 18)},
    {"labelSizeLog", "QLabel", "layoutWidget_8", QRect()},
    {"Div2_3", "QFrame", "layoutWidget_8", QRect()},
    {"layoutWidget2", "QWidget", "widget_LogSettings", QRect(20, 247, 471, 81)},
    {"DeleteIfSize", "QRadioButton", "layoutWidget2", QRect()},
    {"SizeLogFileValue", "QLineEdit", "layoutWidget2", QRect()},
    {"UnitText", "QLabel", "layoutWidget2", QRect()},
    {"DeleteIfNumDay", "QRadioButton", "layoutWidget2", QRect()},
    {"NumDayLifeLOgFileValue", "QSpinBox", "layoutWidget2", QRect()},
    {"label_2", "QLabel", "layoutWidget2", QRect()},
    {"NoChangeLogFile", "QRadioButton", "layoutWidget2", QRect()},
    {"SizeLogFileText", "QLabel", "widget_LogSettings", QRect(20, 340, 461, 20)},
    {"DataCreatedLogFileText", "QLabel", "widget_LogSettings", QRect(20, 360, 461, 20)},
    {"DataModifiedLogFileText", "QLabel", "widget_LogSettings", QRect(20, 380, 461, 20)},
    {"layoutWidget1", "QWidget", "widget_LogSettings", QRect(20, 392, 471, 30)},
    {"DataAccessedLogFileText", "QLabel", "layoutWidget1", QRect()},
    {"clearReport", "QPushButton", "layoutWidget1", QRect()},
};

TEST_F(SettingsViewTest, FormHasTheDesignedWidgetsParentsAndGeometry) {
    EXPECT_EQ(view->objectName(), "SettingsClass");
    expectFormWidgets(view.get(), formWidgets);
    // The rows' layouts, by name.
    for (const char* layout :
         {"horizontalLayout_8", "verticalLayout", "horizontalLayout_6", "horizontalLayout_9"})
        EXPECT_NE(view->findChild<QLayout*>(QString::fromLatin1(layout)), nullptr) << layout;
    // One layout item comes before RestoreSettings and takes index 0. The three other buttons are
    // compared only by their relative order, so items may be placed between them without breaking
    // the test.
    EXPECT_EQ(view->ui.horizontalLayout_8->indexOf(view->ui.RestoreSettings), 1);
    EXPECT_LT(view->ui.horizontalLayout_8->indexOf(view->ui.Ok),
              view->ui.horizontalLayout_8->indexOf(view->ui.Cancel));
    EXPECT_LT(view->ui.horizontalLayout_8->indexOf(view->ui.Cancel),
              view->ui.horizontalLayout_8->indexOf(view->ui.Apply));

    // The page panels and the header, footer and column lie above the dialog, the separator on top.
    const QObjectList children = view->children();
    // Qt paints sibling widgets in the order of the parent's child list, later ones on top. That
    // matters where they overlap: the page panels reach down to y = 32 + 481 = 513 while the
    // footer starts at 510, and the separator shares the column x = 210 with the left edge of the
    // pages, so it would be covered if it came earlier.
    const QList<QWidget*> stacking = {view->ui.Header,
                                      view->ui.footer,
                                      view->ui.LeftColumn,
                                      view->ui.widget_general,
                                      view->ui.widget_connection,
                                      view->ui.widget_download,
                                      view->ui.widget_LogSettings,
                                      view->ui.line};
    // Only neighbours in the list are compared, which is enough to fix the whole order. Other
    // children of the dialog may stand in between.
    for (int i = 1; i < stacking.size(); ++i)
        EXPECT_LT(children.indexOf(stacking.at(i - 1)), children.indexOf(stacking.at(i))) << i;
}

// Looks at the form as constructed, before any test action and with no stored settings applied to
// it.
TEST_F(SettingsViewTest, FormHasAFixedSizeTheLimitsAndTheDefaultButtons) {
    EXPECT_EQ(view->size(), QSize(714, 540));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog; the panels
    // have fixed rectangles and would not follow a new size.
    EXPECT_EQ(view->minimumSize(), QSize(714, 540));
    EXPECT_EQ(view->maximumSize(), QSize(714, 540));
    EXPECT_EQ(view->windowTitle(), "Dialog");
    EXPECT_FALSE(view->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(view->windowIcon().isNull());

    // The value column is what the box holds in the fresh form, and each of them lies inside its
    // own range.
    struct Range {
        QSpinBox* box;
        int minimum, maximum, value;
    } ranges[] = {{view->ui.TimeoutConnection, 1, 360, 60},
                  {view->ui.PortProxyServer, 1, 65535, 8080},
                  {view->ui.NumDayLifeLOgFileValue, 1, 365, 7}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.box->objectName().toStdString());
        EXPECT_EQ(r.box->minimum(), r.minimum);
        EXPECT_EQ(r.box->maximum(), r.maximum);
        EXPECT_EQ(r.box->value(), r.value);
    }
    EXPECT_EQ(view->ui.NumDayLifeLOgFileValue->suffix(), "");
    EXPECT_EQ(view->ui.ReportFileName->maxLength(), 255);
    EXPECT_EQ(view->ui.PasswordProxyServer->echoMode(), QLineEdit::Password);
    EXPECT_EQ(view->ui.PasswordProxyServer->inputMask(), "");
    // With no mask on the size field, its restriction to digits has to come from elsewhere;
    // TheSizeFieldTakesOneToEightDigitsWithoutALeadingZero checks that restriction by typing.
    EXPECT_EQ(view->ui.SizeLogFileValue->inputMask(), "");

    // Ok, then Apply made default: Apply is the default button; clearReport is neither.
    EXPECT_TRUE(view->ui.Apply->isDefault());
    EXPECT_FALSE(view->ui.Ok->isDefault());
    EXPECT_FALSE(view->ui.clearReport->isDefault());
    // A push button inside a QDialog is autoDefault unless told otherwise, and then takes over the
    // Enter key when it gets the focus. Turning this off keeps Enter from clearing the report.
    EXPECT_FALSE(view->ui.clearReport->autoDefault());
    EXPECT_EQ(view->ui.clearReport->layoutDirection(), Qt::RightToLeft);

    // Initial states of the form.
    EXPECT_TRUE(view->ui.AutomaticallyDetectProxyServerSettings->isChecked());
    // Four radio buttons can start checked together because each belongs to a different choice:
    // proxy detection, target folder, update source and report clean-up.
    EXPECT_TRUE(view->ui.MoveToCurrentFolder->isChecked());
    EXPECT_TRUE(view->ui.SourceTlabServer->isChecked());
    EXPECT_TRUE(view->ui.DeleteIfSize->isChecked());
    EXPECT_FALSE(view->ui.ProxyServerWidget->isEnabled());
    // isEnabled() reports the effective state, so a panel inside the disabled ProxyServerWidget
    // reads as disabled whatever its own flag says. TheProxyPanelsFollowTheirSwitches tells the
    // two causes apart.
    EXPECT_FALSE(view->ui.SpecifiedProxyWidget->isEnabled());
    for (QLabel* caption : {view->ui.labelUpdatesFolder, view->ui.labelTempFolder,
                            view->ui.labelReportFileName, view->ui.Label_FileName_5})
        EXPECT_FALSE(caption->isEnabled()) << caption->objectName().toStdString();
    for (QToolButton* chooser : view->findChildren<QToolButton*>())
        EXPECT_EQ(chooser->text(), "...");
    for (QPushButton* page :
         {view->ui.PageGeneral, view->ui.PageConnections, view->ui.PageDownloads, view->ui.PageReports}) {
        EXPECT_TRUE(page->isFlat());
        // Qt's own exclusivity is not used for the page buttons. The view marks the current page
        // by disabling its button, as APageButtonShowsExactlyItsPanel checks.
        EXPECT_FALSE(page->autoExclusive());
        EXPECT_EQ(page->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(page->icon().isNull());
    }
}

// Compares the whole keyboard route at once, so a widget that is moved, dropped or added to the
// chain out of place shows up as a difference between two lists.
TEST_F(SettingsViewTest, TabOrderFollowsTheDesign) {
    const QStringList order = {"PageGeneral",
                               "PageConnections",
                               "PageDownloads",
                               "PageReports",
                               "CreateCrashDumpFile",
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
                               "UserNameProxyServer",
                               "PasswordProxyServer",
                               "ByPassProxyServer",
                               "MoveToCurrentFolder",
                               "MoveToCustomFolder",
                               "UpdatesFolder",
                               "ButtonSelectUpdatesFolder",
                               "TempFolder",
                               "ButtonSelectTempFolder",
                               "SourceTlabServer",
                               "SourceCustom",
                               "SourceCustomPath",
                               "ButtonSelectSourceFolder",
                               "DownloadPatches",
                               "RetranslateDiffs",
                               "DownloadLocalizations",
                               "SaveReportsToFile",
                               "ReportFileName",
                               "pushButtonSelectReportName",
                               "DeleteIfSize",
                               "AppendToPreviousFile",
                               "SizeLogFileValue",
                               "DeleteIfNumDay",
                               "NumDayLifeLOgFileValue",
                               "NoChangeLogFile",
                               "clearReport",
                               "RestoreSettings",
                               "Ok",
                               "Cancel",
                               "Apply"};
    // The focus chain from the first stop, reduced to the named stops (compound widgets add inner ones).
    QStringList chain;
    QWidget* w = view->ui.PageGeneral;
    // The focus chain is a ring, so the walk needs its own end. It stops when as many names are
    // found as expected, and the limit of 1000 steps ends it when a name is missing; the
    // comparison below then prints the incomplete chain.
    for (int i = 0; i < 1000 && chain.size() < order.size(); ++i, w = w->nextInFocusChain()) {
        // Widgets outside the list, such as ClearTempFolder or the inner editor of a spin box, are
        // passed over without failing the test. The second condition keeps a name from being
        // entered twice if the walk goes round the ring.
        if (order.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain << w->objectName();
    }
    EXPECT_EQ(chain, order);
}

// The registry maps a key to a widget, and the retranslation test shows that registered widgets
// get their captions replaced. A widget added to or removed from the registry changes the count
// expected here.
TEST_F(SettingsViewTest, RegistersTheEightyFourKeys) {
    const QMap<QString, QWidget*> registry = view->registeredWidgets();
    EXPECT_EQ(registry.size(), 84);
    // Keys equal the object names except for these four, which start with a small letter. Both
    // spellings have to stay as they are, since the lookup is case-sensitive.
    const QMap<QString, QString> lowerCase = {{"unitText", "UnitText"},
                                              {"dataCreatedLogFileText", "DataCreatedLogFileText"},
                                              {"dataModifiedLogFileText", "DataModifiedLogFileText"},
                                              {"dataAccessedLogFileText", "DataAccessedLogFileText"}};
    for (auto entry = registry.cbegin(); entry != registry.cend(); ++entry) {
        SCOPED_TRACE(entry.key().toStdString());
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(entry.value(), nullptr);
        // The second argument is the fallback: unitText is looked up and gives UnitText, while
        // TurnTrace is not in the table and is compared with itself.
        EXPECT_EQ(entry.value()->objectName(), lowerCase.value(entry.key(), entry.key()));
    }
    // UnitText appears here although its widget is registered, because the only accepted key for
    // it is unitText.
    for (const char* unregistered :
         {"ProxyServerWidget", "Label_FileName_5", "widget", "WidgetReportFileName",
          "pushButtonSelectReportName", "label_2", "UnitText", "line", "Header"})
        EXPECT_FALSE(registry.contains(QString::fromLatin1(unregistered))) << unregistered;
}

TEST_F(SettingsViewTest, APageButtonShowsExactlyItsPanel) {
    view->show();
    EXPECT_EQ(visiblePages(), QStringList{"widget_general"});
    EXPECT_FALSE(view->ui.PageGeneral->isEnabled());
    // Nothing has been changed yet, so there is nothing to apply. The button is switched through
    // applyButtonEnabled, which is why later tests call it themselves.
    EXPECT_FALSE(view->ui.Apply->isEnabled());
    // The order avoids asking for the page that is already shown, since its button is disabled and
    // would ignore the click. The round starts on General, leaves it first and comes back to it
    // last.
    const struct {
        QPushButton* button;
        const char* page;
    } pages[] = {{view->ui.PageConnections, "widget_connection"},
                 {view->ui.PageReports, "widget_LogSettings"},
                 {view->ui.PageDownloads, "widget_download"},
                 {view->ui.PageGeneral, "widget_general"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        click(p.button);
        EXPECT_EQ(visiblePages(), QStringList{QString::fromLatin1(p.page)});
        // Checks the three other buttons as well, so a page button that stays disabled after its
        // page was left is caught.
        for (QPushButton* other :
             {view->ui.PageGeneral, view->ui.PageConnections, view->ui.PageDownloads, view->ui.PageReports})
            EXPECT_EQ(other->isEnabled(), other != p.button) << other->objectName().toStdString();
    }
}

TEST_F(SettingsViewTest, TheCurrentPageButtonIsGreenWithWhiteText) {
    view->show();
    const QImage shot = saveScreenshot(view.get(), "settings_general_page_buttons").toImage();
    // Right of the caption: the current page's green, the others' grey.
    EXPECT_EQ(shot.pixelColor(190, 32 + 10 + 11), QColor(0x01, 0x78, 0x4f));
    // The same point on PageConnections, whose top is 40 inside the column: 32 + 40 + 11 = 83.
    EXPECT_EQ(shot.pixelColor(190, 32 + 40 + 11), QColor(0xe5, 0xe5, 0xe5));
    // The caption's text is white on the green: the lightest pixel of its row is white.
    int lightest = 0;
    // Scans the part of the row where the caption stands and keeps the highest lightness. The
    // green background has a lightness of about 60, from (0x78 + 0x01) / 2, so only the text can
    // reach the limit; 240 instead of 255 leaves room for smoothed glyph edges.
    for (int x = 40; x < 120; ++x)
        lightest = qMax(lightest, shot.pixelColor(x, 32 + 10 + 11).lightness());
    EXPECT_GE(lightest, 240);
    // The Disabled colour group is the one that counts, because the button of the current page is
    // disabled. Qt would otherwise draw its caption in the usual greyed colour.
    EXPECT_EQ(view->ui.PageGeneral->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QColor(Qt::white));
}

TEST_F(SettingsViewTest, TheProxyPanelsFollowTheirSwitches) {
    view->show();
    click(view->ui.PageConnections);
    click(view->ui.UseProxyServer);
    EXPECT_TRUE(view->ui.ProxyServerWidget->isEnabled());
    // Switching the proxy on is not enough for this panel: automatic detection is still the
    // checked radio, and the address fields belong to the other one.
    EXPECT_FALSE(view->ui.SpecifiedProxyWidget->isEnabled());
    click(view->ui.UseSpecifiedProxyServerSettings);
    EXPECT_FALSE(view->ui.AutomaticallyDetectProxyServerSettings->isChecked());
    EXPECT_TRUE(view->ui.SpecifiedProxyWidget->isEnabled());
    click(view->ui.UseAuthenticationProxyServer);
    EXPECT_TRUE(view->ui.ProxyAuthenticationWidget->isEnabled());

    // Off: the whole panel with its sub-panels; on again: the sub-panels keep their own state.
    click(view->ui.UseProxyServer);
    // Disabling a parent disables its children in Qt without touching their own flags. That is
    // what lets the sub-panels return in their earlier state when UseProxyServer is switched on
    // again, so the view must not disable them explicitly at this point.
    EXPECT_FALSE(view->ui.ProxyServerWidget->isEnabled());
    EXPECT_FALSE(view->ui.SpecifiedProxyWidget->isEnabled());
    EXPECT_FALSE(view->ui.AddressProxyServer->isEnabled());
    click(view->ui.UseProxyServer);
    EXPECT_TRUE(view->ui.SpecifiedProxyWidget->isEnabled());
    EXPECT_TRUE(view->ui.ProxyAuthenticationWidget->isEnabled());

    click(view->ui.AutomaticallyDetectProxyServerSettings);
    EXPECT_FALSE(view->ui.UseSpecifiedProxyServerSettings->isChecked());
    EXPECT_FALSE(view->ui.SpecifiedProxyWidget->isEnabled());
}

TEST_F(SettingsViewTest, TheSourcePairIsExclusiveAcrossItsTwoParents) {
    view->show();
    click(view->ui.PageDownloads);
    // This is the premise of the test. Radio buttons exclude each other by themselves only among
    // siblings of one parent; here SourceCustom sits in layoutWidget_3 and SourceTlabServer in
    // CustomUpdatesSourceWidget, so the form has to link them in some other way.
    ASSERT_NE(view->ui.SourceCustom->parentWidget(), view->ui.SourceTlabServer->parentWidget());
    click(view->ui.SourceCustom);
    EXPECT_TRUE(view->ui.SourceCustom->isChecked());
    EXPECT_FALSE(view->ui.SourceTlabServer->isChecked());
    EXPECT_TRUE(view->ui.SourceCustomPath->isEnabled());
    EXPECT_TRUE(view->ui.ButtonSelectSourceFolder->isEnabled());
    click(view->ui.SourceTlabServer);
    EXPECT_TRUE(view->ui.SourceTlabServer->isChecked());
    EXPECT_FALSE(view->ui.SourceCustom->isChecked());
    EXPECT_FALSE(view->ui.SourceCustomPath->isEnabled());
    EXPECT_FALSE(view->ui.ButtonSelectSourceFolder->isEnabled());
    // The settings binding checks them by program the same way.
    view->ui.SourceCustom->setChecked(true);
    // setChecked emits no clicked signal, so an exclusion that hangs on clicks alone would fail
    // here and leave both radios checked.
    EXPECT_FALSE(view->ui.SourceTlabServer->isChecked());
    view->ui.SourceTlabServer->setChecked(true);
    EXPECT_FALSE(view->ui.SourceCustom->isChecked());
}

TEST_F(SettingsViewTest, TheFolderAndReportRadiosSwitchTheirFields) {
    view->show();
    click(view->ui.PageDownloads);
    click(view->ui.MoveToCustomFolder);
    EXPECT_FALSE(view->ui.MoveToCurrentFolder->isChecked());
    EXPECT_TRUE(view->ui.CustomDirectoriesWidget->isEnabled());
    click(view->ui.MoveToCurrentFolder);
    EXPECT_FALSE(view->ui.CustomDirectoriesWidget->isEnabled());

    click(view->ui.PageReports);
    // The form starts with DeleteIfSize checked, so the first click is already a real change. The
    // rows enter NoChangeLogFile from both other radios and leave it towards both, so a field that
    // is enabled on one path but not disabled on another is noticed.
    const struct {
        QRadioButton* radio;
        bool days, size;
    } cases[] = {{view->ui.DeleteIfNumDay, true, false},
                 {view->ui.NoChangeLogFile, false, false},
                 {view->ui.DeleteIfSize, false, true},
                 {view->ui.NoChangeLogFile, false, false},
                 {view->ui.DeleteIfNumDay, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio->objectName().toStdString());
        click(c.radio);
        EXPECT_EQ(view->ui.NumDayLifeLOgFileValue->isEnabled(), c.days);
        EXPECT_EQ(view->ui.SizeLogFileValue->isEnabled(), c.size);
    }
    // The box starts unchecked, so the first click enables the file name panel and the second one
    // disables it. AddIconToTray below works the same way for the tray options.
    click(view->ui.SaveReportsToFile);
    EXPECT_TRUE(view->ui.WidgetReportFileName->isEnabled());
    click(view->ui.SaveReportsToFile);
    EXPECT_FALSE(view->ui.WidgetReportFileName->isEnabled());

    click(view->ui.PageGeneral);
    click(view->ui.AddIconToTray);
    EXPECT_TRUE(view->ui.TrayIconConfigurationWidget->isEnabled());
    click(view->ui.AddIconToTray);
    EXPECT_FALSE(view->ui.TrayIconConfigurationWidget->isEnabled());
}

TEST_F(SettingsViewTest, CancelAndEscapeRejectTheDialog) {
    // The same view is executed twice, which also shows that a rejected dialog can be opened
    // again.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cancel");
        // Registered first because executeView blocks in its own event loop until the dialog is
        // closed. The modal window handed to the handler is the settings dialog itself.
        whenModal([this, escape](QWidget* modal) {
            EXPECT_EQ(modal, view.get());
            if (escape)
                QTest::keyClick(view.get(), Qt::Key_Escape);
            else
                click(view->ui.Cancel);
        });
        QSignalSpy applied(view.get(), SIGNAL(applySettings()));
        // Returns 0 for a rejected dialog and 1 for an accepted one;
        // OkRecordsAChangedConsentBeforeTheDialogCloses checks the other value.
        EXPECT_EQ(view->executeView(), 0);
        EXPECT_EQ(applied.count(), 0);
        EXPECT_FALSE(view->isVisible());
    }
}

TEST_F(SettingsViewTest, TheSizeFieldTakesOneToEightDigitsWithoutALeadingZero) {
    view->show();
    click(view->ui.PageReports);
    QLineEdit* size = view->ui.SizeLogFileValue;
    size->clear();
    // Typed key by key, because restrictions on input act on keystrokes; text set by program could
    // bypass them.
    QTest::keyClicks(size, "0");
    EXPECT_EQ(size->text(), "");
    // The ninth digit is dropped and the first eight stay, so the text ends in 8.
    QTest::keyClicks(size, "123456789");
    EXPECT_EQ(size->text(), "12345678");
    size->clear();
    // The letter is refused without ending the input, and a zero is accepted once another digit
    // stands before it.
    QTest::keyClicks(size, "7a0");
    EXPECT_EQ(size->text(), "70");
}

TEST_F(SettingsViewTest, ThePortIsKeptInsideItsRange) {
    // Expected results: 0 and -5 are raised to 1, and 70000 is lowered to 65535. The value 3128
    // lies inside the range, so the slot leaves the box alone and it still shows the 8080 set
    // before the call.
    const struct { int given, kept; } cases[] = {{0, 1}, {-5, 1}, {70000, 65535}, {3128, 8080}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        view->ui.PortProxyServer->setValue(8080);
        // The slot is called by name and directly, because the spin box clamps its own values and
        // would never send one outside the range. invokeMethod returns false if the slot is
        // renamed or takes another argument type, and the test then stops here.
        ASSERT_TRUE(
            QMetaObject::invokeMethod(view.get(), "valuePortProxyServerChanged", Q_ARG(int, c.given)));
        EXPECT_EQ(view->ui.PortProxyServer->value(), c.kept);
    }
}

TEST_F(SettingsViewTest, EmptyFieldsShowTheirMessagesInOrderAndOkStaysOpen) {
    view->languageChanged();
    view->show();
    // Apply has to be enabled by hand, otherwise its click() further down would be ignored and no
    // message would appear.
    view->applyButtonEnabled(true);
    // These two choices make the three fields mandatory: the custom source needs its path, and the
    // custom folder needs both the updates folder and the temporary folder. All three are empty in
    // the fresh form.
    view->ui.SourceCustom->setChecked(true);
    view->ui.MoveToCustomFolder->setChecked(true);
    QSignalSpy applied(view.get(), SIGNAL(applySettings()));
    // One click reports all the empty fields one after another instead of stopping at the first.
    // The order checked below is source path, updates folder, temporary folder.
    const QStringList messages = clickAndCollectMessages(view->ui.Ok, 3);
    const QString p = "<p align='center'>%1</p>";
    EXPECT_EQ(messages, QStringList({p.arg(localization->translate("FieldSourcePathEmpty", "")),
                                     p.arg(localization->translate("FieldUpdatesFolderEmpty", "")),
                                     p.arg(localization->translate("FieldTempFolderEmpty", ""))}));
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(view->isVisible());
    // Apply runs the same field checks as Ok and commits nothing either while one of them fails.
    EXPECT_EQ(clickAndCollectMessages(view->ui.Apply, 3).size(), 3);
    EXPECT_EQ(applied.count(), 0);

    // Blanks count as content; an empty size is filled silently.
    view->ui.SourceCustomPath->setText(" ");
    view->ui.UpdatesFolder->setText("/srv/mirror");
    view->ui.TempFolder->setText("/tmp");
    // Unlike the folders, an empty size is not reported: the view puts 64 into the field and goes
    // on with the commit.
    view->ui.SizeLogFileValue->clear();
    EXPECT_TRUE(clickAndCollectMessages(view->ui.Apply, 0).isEmpty());
    EXPECT_EQ(view->ui.SizeLogFileValue->text(), "64");
    EXPECT_EQ(applied.count(), 1);
    // The view does not grey the button after a commit by itself; with no presenter in these
    // tests, nobody calls applyButtonEnabled(false).
    EXPECT_TRUE(view->ui.Apply->isEnabled());
}

TEST_F(SettingsViewTest, AColonInTheLanguagesIsRefusedSemicolonsPass) {
    view->show();
    view->applyButtonEnabled(true);
    QSignalSpy applied(view.get(), SIGNAL(applySettings()));
    // The valid list goes first and commits once. That commit is counted in applied, so the
    // refused list below must leave the count at 1.
    view->ui.DownloadLocalizations->setText("en;de;fr");
    EXPECT_TRUE(clickAndCollectMessages(view->ui.Apply, 0).isEmpty());
    EXPECT_EQ(applied.count(), 1);

    view->ui.DownloadLocalizations->setText("en:de");
    QString text;
    // Handled here and not through clickAndCollectMessages because the box itself is inspected
    // before it is closed. The captured text is filled by the time Ok's click() returns, since the
    // message blocks that call.
    whenModal(
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Tarvellon Replivo");
            EXPECT_FALSE(box->windowIcon().isNull());
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            ASSERT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->buttons().first()->text(), "OK");
            EXPECT_EQ(box->buttonRole(box->buttons().first()), QMessageBox::ActionRole);
            saveScreenshot(box, "settings_field_message");
            closeMessage(modal, &text);
        },
        view.get());
    view->ui.Ok->click();
    EXPECT_EQ(text, "<p align='center'>" +
                        localization->translate("FieldDownloadLocalizationsBadSymbol", "") + "</p>");
    EXPECT_FALSE(text.contains("FieldDownload")); // the installation has a text for it
    // Ok with a refused field neither emits applySettings nor closes the dialog.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(view->isVisible());
}

// The consent through the real agreements record.

std::uint64_t nowAsFileTime() {
    // Milliseconds since 1970 times 10000 give units of 100 nanoseconds, and the constant moves
    // the zero point from 1970 back to 1601, the start of the Windows file time. A clock value of
    // 1 ms after 1970 becomes 116444736000010000. The result advances in steps of 10000 because
    // the source counts whole milliseconds.
    return std::uint64_t(QDateTime::currentMSecsSinceEpoch()) * 10000 + 116444736000000000ULL;
}

// A snapshot of the answer and of the time it last changed, the time in the same units as
// nowAsFileTime. The defaults remain visible if a getter fails.
struct Consent {
    bool orv = false;
    std::uint64_t changed = 0;
};

class SettingsConsentTest : public SettingsViewTest {
protected:
    void SetUp() override {
        SettingsViewTest::SetUp();
        view->applyButtonEnabled(true); // the presenter's part, which these tests leave out
    }
    // Reads through the record interface and not from the check box, so a test can tell a stored
    // answer from one that is only displayed. The result code 0 means success.
    Consent recorded() {
        Consent c;
        oru::objptr_t<IReplivoAgreements> record = agreementsRecord();
        EXPECT_EQ(record->GetOrv(&c.orv), 0);
        EXPECT_EQ(record->GetOrvFactChangeTime(&c.changed), 0);
        return c;
    }
    /// The record as the next run reads it from its file (the dialog and its container go first).
    Consent recordedAfterRestart() {
        Restart();
        return recorded();
    }
};

TEST_F(SettingsConsentTest, ApplyRecordsAChangedConsentValidFieldsOrNot) {
    view->show();
    ASSERT_EQ(recorded().orv, false);
    // Taken before the click so that the recorded time has a lower bound; the upper bound is read
    // after Apply. Both are widened by 10000000 units, which is one second.
    const std::uint64_t before = nowAsFileTime();
    click(view->ui.AgreedWithOrv);
    ASSERT_TRUE(view->ui.AgreedWithOrv->isChecked());
    // Changing the box only marks the consent as changed; the write happens on this click, along
    // with one registration.
    view->ui.Apply->click();
    Consent c = recorded();
    EXPECT_TRUE(c.orv);
    EXPECT_GE(c.changed, before - 10000000);
    EXPECT_LE(c.changed, nowAsFileTime() + 10000000);
    EXPECT_EQ(DialogProcessor::current->registrations, 1);

    // Nothing changed since: nothing recorded again.
    view->ui.Apply->click();
    // A successful write clears the mark, so an Apply without a new change of the box neither
    // registers nor writes again.
    EXPECT_EQ(DialogProcessor::current->registrations, 1);

    // Invalid fields: no commit, but the consent is recorded.
    view->ui.SourceCustom->setChecked(true);
    // One empty mandatory field gives exactly one message. The consent box is clicked once more
    // afterwards, which takes the answer back to false.
    view->ui.SourceCustomPath->clear();
    click(view->ui.AgreedWithOrv);
    QSignalSpy applied(view.get(), SIGNAL(applySettings()));
    EXPECT_EQ(clickAndCollectMessages(view->ui.Apply, 1).size(), 1);
    EXPECT_EQ(applied.count(), 0);
    // Apply stores the consent independently of the field checks. Ok behaves differently, see
    // OkWithInvalidFieldsRecordsNothing.
    EXPECT_FALSE(recorded().orv);
    EXPECT_EQ(DialogProcessor::current->registrations, 2);
    // Confirms that the withdrawn answer reached the file and not just the record in memory.
    EXPECT_FALSE(recordedAfterRestart().orv);
}

TEST_F(SettingsConsentTest, OkRecordsAChangedConsentBeforeTheDialogCloses) {
    bool recordedBeforeClose = false;
    whenModal([&](QWidget*) {
        click(view->ui.AgreedWithOrv);
        // The accepted signal is emitted while the dialog is closing, before executeView returns.
        // Reading the record inside the handler proves that the write is done by then; a check
        // after executeView could not show the order.
        QObject::connect(view.get(), &QDialog::accepted, [&] { recordedBeforeClose = recorded().orv; });
        view->ui.Ok->click();
    });
    QSignalSpy applied(view.get(), SIGNAL(applySettings()));
    EXPECT_EQ(view->executeView(), 1);
    EXPECT_EQ(applied.count(), 1);
    EXPECT_TRUE(recordedBeforeClose);
    EXPECT_EQ(DialogProcessor::current->registrations, 1);
    EXPECT_TRUE(recordedAfterRestart().orv);
}

TEST_F(SettingsConsentTest, OkWithInvalidFieldsRecordsNothing) {
    view->show();
    // Both custom folders are empty and the source stays on its default, so Ok shows two messages
    // and not three.
    view->ui.MoveToCustomFolder->setChecked(true);
    click(view->ui.AgreedWithOrv);
    EXPECT_EQ(clickAndCollectMessages(view->ui.Ok, 2).size(), 2);
    // With Ok, failed field checks stop everything, the consent included. The box keeps its new
    // state in the open dialog, but neither a registration nor a write takes place.
    EXPECT_FALSE(recorded().orv);
    EXPECT_EQ(DialogProcessor::current->registrations, 0);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(SettingsConsentTest, AFailedRegistrationFlipsTheBoxBackUnmarked) {
    view->show();
    // Makes the registration fail while the record itself stays reachable, which separates this
    // case from the one with a refused or absent record.
    DialogProcessor::current->failRegistration = true;
    click(view->ui.AgreedWithOrv);
    view->ui.Apply->click();
    // The box returns to its earlier state, so the dialog does not show a consent that was not
    // registered. The failed attempt still counts as a registration in the next check.
    EXPECT_FALSE(view->ui.AgreedWithOrv->isChecked());
    EXPECT_EQ(DialogProcessor::current->registrations, 1);
    // The flip is not the user's: the next Apply records nothing.
    DialogProcessor::current->failRegistration = false;
    // If the view treated its own flip as a change by the user, this click would raise the count
    // to 2.
    view->ui.Apply->click();
    EXPECT_EQ(DialogProcessor::current->registrations, 1);
    // The user's next change is recorded again.
    click(view->ui.AgreedWithOrv);
    view->ui.Apply->click();
    EXPECT_EQ(DialogProcessor::current->registrations, 2);
    EXPECT_TRUE(recorded().orv);
}

/// An agreements record whose two Orv setters answer the given codes.
class FailingAgreements : public IReplivoAgreements {
public:
    using interfaces = oru::interface_list<IReplivoAgreements>;

    // The getters of this class report success without writing through their pointers, and the
    // setters drop their arguments. It can stand in for the record only where the caller looks at
    // result codes.
    oru::ResultCode SetEula(bool) override { return 0; }
    oru::ResultCode GetEula(bool*) override { return 0; }
    oru::ResultCode SetEulaAcceptanceTime(const std::uint64_t&) override { return 0; }
    oru::ResultCode GetEulaAcceptanceTime(std::uint64_t*) override { return 0; }
    oru::ResultCode SetPrivacyPolicy(bool) override { return 0; }
    oru::ResultCode GetPrivacyPolicy(bool*) override { return 0; }
    oru::ResultCode SetOrvWasSet(bool) override { return 0; }
    oru::ResultCode GetOrvWasSet(bool*) override { return 0; }
    oru::ResultCode SetOrvFactChangeTime(const std::uint64_t&) override { return timeResult; }
    oru::ResultCode GetOrvFactChangeTime(std::uint64_t*) override { return 0; }
    oru::ResultCode SetOrv(bool) override { return orvResult; }
    oru::ResultCode GetOrv(bool*) override { return 0; }
    oru::ResultCode SetAgreementManagerTaskStopTime(const std::uint64_t&) override { return 0; }
    oru::ResultCode GetAgreementManagerTaskStopTime(std::uint64_t*) override { return 0; }

    // Both codes start at 0, so a fresh object accepts everything, and a test case sets only the
    // code it wants to see refused.
    oru::ResultCode timeResult = 0;
    oru::ResultCode orvResult = 0;
};

TEST_F(SettingsConsentTest, AnUnreachableOrUnwritableRecordRaisesFromItsLine) {
    // Each row breaks one step of writing the consent: finding the record, storing the time of
    // change, or storing the answer. Line and message are compared with what the exception
    // carries, so both must be updated here when the raising code in the view moves.
    const struct {
        const char* name;
        bool registered;
        oru::ResultCode timeResult, orvResult;
        std::int32_t line;
        const char16_t* message;
    } cases[] = {
        {"no record", false, 0, 0, 143, u"Can't access agreements"},
        {"time refused", true, oru::ResultCode(0x80000045), 0, 145, u"Can't set the orv fact change time"},
        {"answer refused", true, 0, oru::ResultCode(0x80000045), 146, u"Can't set agreements"},
    };
    view->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new and empty locator in each round. In the first case nothing is added to it, which
        // is how the missing record is produced.
        oru::AutoObject<oru_helpers::SLocImpl> other;
        oru::Object<FailingAgreements>* record = oru::Object<FailingAgreements>::New(nullptr);
        record->timeResult = c.timeResult;
        record->orvResult = c.orvResult;
        if (c.registered) {
            ASSERT_EQ(oru_helpers::AddServices(&other, 0xadf6687e,
                                               bridge_test::Ids({IReplivoAgreements::IID}),
                                               static_cast<IReplivoAgreements*>(record)),
                      0);
        }
        // The view was built long before this switch and still meets the replacement, so it looks
        // the record up when Apply is pressed and does not keep one from its construction.
        DialogProcessor::locator = &other;
        // Each round flips the box once, so the answer recorded at the end of the rounds is true,
        // then false, then true. The last comparison is made against the box for that reason, not
        // against a fixed value.
        click(view->ui.AgreedWithOrv);
        try {
            // The slot runs inside click(), so the exception comes out of this call and can be
            // caught right here. Reaching the next statement means that the failure was swallowed.
            view->ui.Apply->click();
            ADD_FAILURE() << "no exception";
        } catch (const oru::SystemException& e) {
            EXPECT_STREQ(e.File(), "settingsview");
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_EQ(e.Message(), oru::wstring_t(c.message));
            // The two refusing setters must pass their own code on unchanged. For the absent
            // record only the place and the message are fixed.
            if (c.registered) {
                EXPECT_EQ(e.Code(), oru::ResultCode(0x80000045));
            }
        }
        // Still marked: once the record is reachable again, the next Apply records the box.
        DialogProcessor::locator = Locator();
        // Counted from this point, so the check does not depend on whether the failed Apply had
        // already made a registration.
        const int before = DialogProcessor::current->registrations;
        view->ui.Apply->click();
        EXPECT_EQ(DialogProcessor::current->registrations, before + 1);
        // Compares the stored answer with the box, which also shows that the failure did not flip
        // the box in one place and leave the other behind.
        EXPECT_EQ(recorded().orv, view->ui.AgreedWithOrv->isChecked());
        record->Release();
    }
}

// The choosers, driven from a timer as a user would.

TEST_F(SettingsViewTest, AChosenFolderKeepsItsSlashesACancelledOneChangesNothing) {
    view->show();
    // The dialog can only enter a folder that exists, so it is created first. The absolute path
    // then serves both as input for the dialog and as the expected text.
    QDir(folder.path()).mkpath("mirror/updates");
    const QString chosen = QDir(folder.filePath("mirror/updates")).absolutePath();
    const struct {
        QToolButton* button;
        QLineEdit* edit;
    } choosers[] = {{view->ui.ButtonSelectUpdatesFolder, view->ui.UpdatesFolder},
                    {view->ui.ButtonSelectTempFolder, view->ui.TempFolder},
                    {view->ui.ButtonSelectSourceFolder, view->ui.SourceCustomPath}};
    for (const auto& c : choosers) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        // A marker that differs from both an empty field and a real path, so a cancelled dialog
        // that clears or rewrites the field is noticed.
        c.edit->setText("unchanged");
        // click() does nothing on a disabled button, and without an open dialog the handler below
        // would have nothing to act on.
        c.button->setEnabled(true);
        QString title;
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
            EXPECT_EQ(dialog->viewMode(), QFileDialog::List);
            // Rejecting is the cancelled case. The title is only stored here and compared after
            // the click has returned.
            dialog->reject();
        });
        c.button->click();
        EXPECT_EQ(c.edit->text(), "unchanged");
        EXPECT_EQ(title, localization->translate("SettingsWindowsTitleFindFolderDialog", ""));

        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(chosen); // nothing selected in it: the folder itself is chosen
            // accept is a protected slot of QFileDialog, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        c.button->click();
        EXPECT_EQ(c.edit->text(), chosen) << qPrintable(c.edit->text()) << " " << qPrintable(chosen);
        // The path goes into the field with forward slashes on every platform; converting it to
        // native separators would fail this check on Windows.
        EXPECT_FALSE(c.edit->text().contains('\\'));
    }
}

TEST_F(SettingsViewTest, TheReportFileChooserStartsAtTheFieldAndKeepsACancelledField) {
    view->show();
    // The chooser sits inside the panel that SaveReportsToFile controls, and a button in a
    // disabled panel ignores click().
    view->ui.WidgetReportFileName->setEnabled(true);
    // This file is never created here. The dialog only takes its folder from the field, which the
    // directory check in the handler confirms.
    const QString start = folder.filePath("old.txt");
    view->ui.ReportFileName->setText(start);
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->windowTitle(), localization->translate("SettingsWindowsTitleFindFileDialog", ""));
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Text Files (*.txt)"});
        // Both sides pass through QDir::absolutePath, so a difference in notation alone, such as a
        // trailing slash, does not count as another folder.
        EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(folder.path()).absolutePath());
        dialog->reject();
    });
    view->ui.pushButtonSelectReportName->click();
    EXPECT_EQ(view->ui.ReportFileName->text(), start);

    // Nothing in this test creates the file, so the save dialog has no reason to ask about
    // overwriting, which would open a second modal window that no handler expects. The space in
    // the name checks that the path is taken over whole.
    const QString chosen = folder.filePath("new report.txt");
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // As a user would: the name typed into the dialog's name field, then Enter.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(chosen);
        QTest::keyClick(name, Qt::Key_Return);
    });
    view->ui.pushButtonSelectReportName->click();
    EXPECT_EQ(view->ui.ReportFileName->text(), chosen) << qPrintable(view->ui.ReportFileName->text());
}

TEST_F(SettingsViewTest, RetranslationReplacesTheCaptionsOfTheRegisteredWidgets) {
    // The replacement texts must be in place before compose(), and the view from SetUp is replaced
    // because it was built on the earlier localization and container.
    texts = {{"TurnTrace", "Trace it all"}, {"labelProxyPort", "Port number:"}};
    compose();
    view = std::make_unique<SettingsView>(localization, container.get());
    // Until this call the new view still shows the form's design texts, with Dialog as its window
    // title.
    changeLanguage();
    EXPECT_EQ(view->windowTitle(), localization->translate("SettingsWindowsTitle", ""));
    EXPECT_EQ(view->ui.TurnTrace->text(), "Trace it all");
    EXPECT_EQ(view->ui.labelProxyPort->text(), "Port number:");
    // No replacement is given for Apply, so its caption comes from the installed language texts;
    // the two entries above override only their own keys.
    EXPECT_EQ(view->ui.Apply->text(), localization->text("Apply", ""));
    // Unregistered widgets and tool buttons keep the form's texts.
    EXPECT_EQ(view->ui.Label_FileName_5->text(), ":");
    EXPECT_EQ(view->ui.ButtonSelectUpdatesFolder->text(), "...");
}

// All four pages as the user sees them (Connections with a specified proxy, Downloads with another
// source), with the installation's texts.
TEST_F(SettingsViewTest, ShowsTheFourPages) {
    // Done before the first screenshot, so that the pictures carry translated captions and not the
    // design texts.
    changeLanguage();
    view->show();
    saveScreenshot(view.get(), "settings_general");
    click(view->ui.PageConnections);
    click(view->ui.UseProxyServer);
    click(view->ui.UseSpecifiedProxyServerSettings);
    view->ui.AddressProxyServer->setText("proxy.example.com");
    // Set through the box itself, unlike in ThePortIsKeptInsideItsRange; 3128 is inside the range
    // and stays.
    view->ui.PortProxyServer->setValue(3128);
    click(view->ui.UseAuthenticationProxyServer);
    view->ui.UserNameProxyServer->setText("mirror");
    view->ui.PasswordProxyServer->setText("secret");
    const QImage connections = saveScreenshot(view.get(), "settings_connections").toImage();
    click(view->ui.PageDownloads);
    click(view->ui.SourceCustom);
    view->ui.SourceCustomPath->setText("/srv/updates");
    view->ui.DownloadLocalizations->setText("en;de");
    saveScreenshot(view.get(), "settings_downloads");
    click(view->ui.PageReports);
    // These four lines have setters of their own because their content describes a file. The
    // strings are plain samples; the view shows what it is given and no report file is needed.
    view->setReportFileSizeText("Size: 2048 bytes");
    view->setReportFileCreatedText("Created: 3/15/24 11:05 AM");
    view->setReportFileModifiedText("Changed: 3/15/24 11:07 AM");
    view->setReportFileAccessedText("Last read: 3/15/24 11:08 AM");
    saveScreenshot(view.get(), "settings_reports");
    EXPECT_EQ(connections.size(), QSize(714, 540));
    // A spot free of widgets: inside ProxyServerWidget it is (380, 48), below the second radio,
    // which ends at y = 47, and above the address panel, which starts at 50. Moving either of them
    // can put something else under this pixel.
    EXPECT_EQ(connections.pixelColor(600, 300), QColor(Qt::white));        // the page
    // Well below the last page button, which ends at y = 32 + 122 = 154, so this is the bare
    // background of the column.
    EXPECT_EQ(connections.pixelColor(100, 300), QColor(0xe5, 0xe5, 0xe5)); // the left column
}

} // namespace
