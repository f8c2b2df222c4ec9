// The main window: the form as designed (names, classes, parents, geometry, styles, images, the fixed
// size, the one default button), the seventeen registry keys, one signal per button, the two modes,
// the progress and product list, the result line (texts, colours, elision and tooltip), retranslation
// and the close request.
#include "presenterfixture.h"
#include "screenshot.h"
#include "urlcatcher.h"

#include "application/guiresources.h"
#include "view/updaterview.h"

#include "common/argumentexception.h"
#include "localization/localizationmanager.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using presenter_test::uiTable;
using presenter_test::writeFile;

// The key as passed to setCodeSucs(). The table in SetUp() holds it with the "Results:" prefix,
// which callers leave out.
const char longKey[] = "Long_result";
// Long enough to exceed the result line at 12 pixels; the elision test asserts that before it
// relies on it.
const char longText[] = "The update source could not be reached within the connection time-out, and the "
                        "mirror was left as it was before the run began";

// Builds the real window on a real localization manager whose table lies in a temporary folder,
// with no presenter behind it. Tests call the view directly and look at its widgets through
// view->ui.
class UpdaterViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The style sheets name images by resource path, so the resources are registered before
        // the view exists.
        registerGuiResources();
        ASSERT_TRUE(folder.isValid());
        // The table is written before the manager is given its path. It adds two results of the
        // test's own, one too long for the line and one short.
        writeFile(folder.filePath("locale_ui.ini"),
                  uiTable({{QStringLiteral("Results:") + longKey, '"' + QString::fromLatin1(longText) + '"'},
                           {QStringLiteral("Results:Short_result"), QStringLiteral("Done.")}}));
        manager = std::make_unique<LocalizationManager>(LocalizationManagerParameters{
            folder.filePath("locale_ui.ini"), folder.filePath("none.ini"), folder.filePath("none2.ini")});
        view = std::make_unique<UpdaterView>(manager.get());
    }

    // Finds a descendant at any depth by object name and type. A miss is recorded as a failure and
    // null is returned, because the fatal ASSERT macros cannot be used in a function that returns
    // a value.
    template <class T>
    T* widget(const char* name) {
        T* found = view->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The available width of the result text, as the view measures it.
    int availableWidth() {
        // Layouts normally settle in the event loop. Activating this one at once gives the caption
        // its current width, without which the difference below could come from an older text.
        view->ui.horizontalLayout_5->activate();
        return view->ui.CodeSucsesedWidget->width() - view->ui.DownloadErrorText->width();
    }

    // The second family replaces the first, so the measuring font is "MS Shell Dlg 2" at 12
    // pixels, although the label's style sheet names Tahoma. The elision test needs the same
    // metrics as the view, otherwise its limits would be off by some characters.
    static QFontMetrics resultMetrics() {
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(12);
        font.setFamily(QStringLiteral("MS Shell Dlg 2"));
        return QFontMetrics(font);
    }

    // Members are destroyed in reverse order: the view goes before the manager it was given, and
    // the manager before the folder that holds its table.
    QTemporaryDir folder;
    std::unique_ptr<LocalizationManager> manager;
    std::unique_ptr<UpdaterView> view;
};

// One expected widget of the form: its object name, its exact class and the object name of its
// direct parent.
struct FormWidget {
    const char* name;
    const char* className;
    const char* parent;
    QRect geometry; // null: placed by a layout
};

// The unusual spellings are deliberate content of the table: widgets are looked up by object name,
// and some of these names double as localization keys. Correcting one here alone makes the lookup
// fail.
const FormWidget formWidgets[] = {
    {"centralwidget", "QWidget", "UpdaterClass", QRect()},
    {"Header_Background", "QFrame", "centralwidget", QRect(0, 0, 640, 78)},
    {"UPD_Logo", "QFrame", "Header_Background", QRect(10, 20, 101, 51)},
    {"TL_Logo", "QFrame", "Header_Background", QRect(452, 8, 201, 77)},
    {"Footer_Backgound", "QFrame", "centralwidget", QRect(0, 430, 640, 34)},
    {"layoutWidget", "QWidget", "Footer_Backgound", QRect(0, 0, 641, 36)},
    {"ButtonAboutLnk", "QPushButton", "layoutWidget", QRect()},
    {"ButtonNewVerLnk", "QPushButton", "layoutWidget", QRect()},
    {"ButtonExit", "QPushButton", "layoutWidget", QRect()},
    {"ShedulerNextStart", "QLabel", "centralwidget", QRect(10, 319, 471, 20)},
    {"TrpcLastUpdate", "QLabel", "centralwidget", QRect(10, 259, 471, 16)},
    {"scrollArea", "QScrollArea", "centralwidget", QRect(10, 120, 622, 121)},
    {"componentsList", "QListWidget", "scrollAreaWidgetContents", QRect(0, 0, 621, 121)},
    {"line1", "QFrame", "centralwidget", QRect(0, 67, 641, 20)},
    {"line1_2", "QFrame", "centralwidget", QRect(0, 430, 640, 1)},
    {"AplicationHeaderText", "QLabel", "centralwidget", QRect(10, 96, 301, 21)},
    {"ButtonViewSelectApplicatoins", "QPushButton", "centralwidget", QRect(480, 90, 151, 23)},
    {"ShedulerState", "QLabel", "centralwidget", QRect(10, 280, 471, 16)},
    {"UpdLastText", "QLabel", "centralwidget", QRect(10, 300, 471, 16)},
    {"ButtonStart", "QPushButton", "centralwidget", QRect(11, 399, 151, 23)},
    {"ButtonStop", "QPushButton", "centralwidget", QRect(10, 399, 171, 23)},
    {"LoadingUpdatesWidget", "QWidget", "centralwidget", QRect(10, 340, 622, 51)},
    {"LoadingUpdatesProgress", "QProgressBar", "LoadingUpdatesWidget", QRect(0, 30, 621, 20)},
    {"horizontalLayoutWidget", "QWidget", "LoadingUpdatesWidget", QRect(0, 6, 621, 22)},
    {"Downloads", "QLabel", "horizontalLayoutWidget", QRect()},
    {"DownloadFileName", "QLabel", "horizontalLayoutWidget", QRect()},
    {"LoadedValue", "QLabel", "horizontalLayoutWidget", QRect()},
    {"StopDownloadingAndExit", "QLabel", "centralwidget", QRect(260, 410, 46, 13)},
    {"ApplyChangesAfterDownloading", "QLabel", "centralwidget", QRect(330, 410, 46, 13)},
    {"DownloadSuccesWidget", "QWidget", "centralwidget", QRect(10, 346, 621, 21)},
    {"layoutWidget_2", "QWidget", "DownloadSuccesWidget", QRect(0, 0, 621, 61)},
    {"DownloadSuccesText", "QLabel", "layoutWidget_2", QRect()},
    {"CodeSucsesedWidget", "QWidget", "centralwidget", QRect(10, 346, 621, 21)},
    {"layoutWidget_3", "QWidget", "CodeSucsesedWidget", QRect(0, 0, 621, 22)},
    {"DownloadErrorText", "QLabel", "layoutWidget_3", QRect()},
    {"ReturnCodeDesc", "QLabel", "layoutWidget_3", QRect()},
    {"layoutWidget1", "QWidget", "centralwidget", QRect(310, 280, 328, 25)},
    {"ButtonScheduler", "QPushButton", "layoutWidget1", QRect()},
    {"layoutWidget2", "QWidget", "centralwidget", QRect(401, 400, 241, 25)},
    {"ButtonViewSettings", "QPushButton", "layoutWidget2", QRect()},
    {"horizontalLayoutWidget_2", "QWidget", "centralwidget", QRect(297, 318, 331, 22)},
    {"ButtonLogWindowLink", "QPushButton", "horizontalLayoutWidget_2", QRect()},
};

TEST_F(UpdaterViewTest, FormHasTheDesignedWidgetsParentsAndGeometry) {
    EXPECT_EQ(view->objectName(), "UpdaterClass");
    for (const FormWidget& expected : formWidgets) {
        SCOPED_TRACE(expected.name);
        QWidget* found = view->findChild<QWidget*>(QString::fromLatin1(expected.name));
        // Fatal, like the parent check below, because the lines after it dereference the pointer.
        ASSERT_NE(found, nullptr);
        // Compares the name of the actual class, so a subclass of the expected widget would fail
        // too.
        EXPECT_STREQ(found->metaObject()->className(), expected.className);
        ASSERT_NE(found->parentWidget(), nullptr);
        EXPECT_EQ(found->parentWidget()->objectName(), expected.parent);
        // Widgets inside a layout get their place from fonts and text widths, which differ between
        // machines, so only explicitly placed ones are compared.
        if (!expected.geometry.isNull()) {
            EXPECT_EQ(found->geometry(), expected.geometry);
        }
    }
    // Creation order decides what lies on top: Stop over Start, the result line over the success line.
    const QObjectList children = view->ui.centralwidget->children();
    EXPECT_LT(children.indexOf(view->ui.ButtonStart), children.indexOf(view->ui.ButtonStop));
    EXPECT_LT(children.indexOf(view->ui.DownloadSuccesWidget), children.indexOf(view->ui.CodeSucsesedWidget));
    EXPECT_EQ(view->ui.componentsList->count(), 6); // placeholders
}

TEST_F(UpdaterViewTest, FormHasAFixedSizeOneDefaultButtonAndTheDesignedStyles) {
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(view->size(), QSize(640, 462));
    EXPECT_EQ(view->minimumSize(), QSize(640, 462));
    EXPECT_EQ(view->maximumSize(), QSize(640, 462));

    for (QPushButton* button : view->findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Tests both directions: Start is the default button and no other button is.
        EXPECT_EQ(button->isDefault(), button == view->ui.ButtonStart);
        EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_FALSE(view->ui.ButtonStart->isFlat());
    // The window has not been shown in this test, so isVisible() would be false for every widget.
    // isHidden() tells which child was hidden on purpose.
    EXPECT_TRUE(view->ui.TrpcLastUpdate->isHidden());
    EXPECT_FALSE(view->ui.DownloadFileName->isEnabled());
    EXPECT_FALSE(view->ui.ReturnCodeDesc->isEnabled());
    EXPECT_FALSE(view->ui.LoadingUpdatesProgress->isTextVisible());
    EXPECT_EQ(view->ui.ButtonViewSettings->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(view->ui.componentsList->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(view->ui.ButtonLogWindowLink->cursor().shape(), Qt::PointingHandCursor);

    // The style sheets are searched for fragments, so their other rules may change without
    // breaking this test.
    EXPECT_TRUE(view->ui.Header_Background->styleSheet().contains("#f5fce5"));
    EXPECT_TRUE(
        view->ui.Header_Background->styleSheet().contains(":/Backgrounds/UPD_Images/header_backgound.png"));
    EXPECT_TRUE(
        view->ui.Footer_Backgound->styleSheet().contains(":/Backgrounds/UPD_Images/footer_backgound.png"));
    EXPECT_TRUE(view->ui.ButtonLogWindowLink->styleSheet().contains("rgb(175, 175, 175)"));
    // A style sheet with a wrong path fails silently in Qt. Loading each image shows that its path
    // really resolves to a picture.
    for (const char* image :
         {":/Backgrounds/UPD_Images/header_backgound.png", ":/Backgrounds/UPD_Images/footer_backgound.png",
          ":/Backgrounds/UPD_Images/UPD_Logo.png", ":/Backgrounds/UPD_Images/TL_Logo.png"})
        EXPECT_FALSE(QPixmap(QString::fromLatin1(image)).isNull()) << image;
    for (QLabel* label : view->findChildren<QLabel*>())
        EXPECT_TRUE(label->styleSheet().contains("12px")) << label->objectName().toStdString();
}

TEST_F(UpdaterViewTest, ShowsTheDrawnHeaderAndFooter) {
    view->show();
    const QImage shot = saveScreenshot(view.get(), "main_window_form").toImage();
    EXPECT_EQ(shot.size(), QSize(640, 462));
    // The point lies in the header between the two logos: the left one ends at x = 110 and the
    // right one starts at 452. The second point lies within the list, which spans y = 120 to 240.
    EXPECT_EQ(shot.pixelColor(300, 5), QColor(0xf5, 0xfc, 0xe5)); // the header's pale green
    EXPECT_EQ(shot.pixelColor(300, 200), QColor(255, 255, 255));  // the list on white
}

TEST_F(UpdaterViewTest, RegistersTheSeventeenKeysUnderTheirWidgets) {
    // Listed in no particular order. QMap returns its keys sorted, so a sorted copy is compared,
    // and a surplus key fails as well as a missing one.
    const QStringList keys = {"ButtonStop",
                              "ButtonViewSettings",
                              "ButtonStart",
                              "ButtonScheduler",
                              "ButtonExit",
                              "AplicationHeaderText",
                              "Downloads",
                              "ShedulerNextStart",
                              "ShedulerState",
                              "UpdLastText",
                              "ButtonNewVerLnk",
                              "ButtonAboutLnk",
                              "ButtonLogWindowLink",
                              "ButtonViewSelectApplicatoins",
                              "StopDownloadingAndExit",
                              "ApplyChangesAfterDownloading",
                              "DownloadErrorText"};
    const QMap<QString, QWidget*> registry = view->registeredWidgets();
    QStringList sorted = keys;
    sorted.sort();
    EXPECT_EQ(registry.keys(), sorted);
    for (const QString& key : keys)
        EXPECT_EQ(registry.value(key)->objectName(), key);
}

TEST_F(UpdaterViewTest, ANullManagerIsRefused) {
    // Written out instead of using EXPECT_THROW because the message counts too: it has to be the
    // name of the refused parameter.
    try {
        UpdaterView refused(nullptr);
        FAIL() << "no exception";
    } catch (const ArgumentException& error) {
        EXPECT_STREQ(error.what(), "localizationManager");
    }
}

// Pairs a button's object name with the signal its click must emit. The signal is kept as the
// string that the SIGNAL macro makes, which QSignalSpy accepts directly.
struct ButtonCase {
    const char* button;
    const char* signal;
};

// ButtonNewVerLnk is not in the table, since it opens a web address and emits none of these
// signals; the test clicks it separately.
const ButtonCase buttonCases[] = {
    {"ButtonStart", SIGNAL(pushButtonStart())},
    {"ButtonScheduler", SIGNAL(pushButtonScheduler())},
    {"ButtonExit", SIGNAL(pushButtonExit())},
    {"ButtonStop", SIGNAL(pushButtonStop())},
    {"ButtonAboutLnk", SIGNAL(pushButtonAbout())},
    {"ButtonViewSettings", SIGNAL(pushButtonViewSettings())},
    {"ButtonViewSelectApplicatoins", SIGNAL(pushButtonViewSelectApplicatoins())},
    {"ButtonLogWindowLink", SIGNAL(pushButtonReportScreen())},
};

TEST_F(UpdaterViewTest, EveryButtonClickEmitsItsSignalOnly) {
    view->show();
    // One spy per table row, in the same order, so an index means the same button in both.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const ButtonCase& c : buttonCases)
        spies.push_back(std::make_unique<QSignalSpy>(view.get(), c.signal));
    UrlCatcher catcher;
    // Diverts https addresses to the catcher for the time of the test, so a click does not start a
    // browser and the address can be examined.
    QDesktopServices::setUrlHandler("https", &catcher, "open");

    for (std::size_t i = 0; i < std::size(buttonCases); ++i) {
        SCOPED_TRACE(buttonCases[i].button);
        auto* button = widget<QPushButton>(buttonCases[i].button);
        // Stop is hidden in configuration mode, and a hidden button cannot be clicked. The other
        // buttons are clicked in configuration mode.
        if (button == view->ui.ButtonStop)
            view->switchToDownloadingMode();
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        // Returns to configuration mode after each click, so that Start and the buttons beside it
        // can be reached in the next round.
        view->switchToConfigurationMode();
        // The counts add up over the rounds. After the third click (i = 2) the first three spies
        // stand at 1 and the rest at 0, so a second emission or a wrong signal shows at once.
        for (std::size_t j = 0; j < spies.size(); ++j)
            EXPECT_EQ(spies[j]->count(), j <= i ? 1 : 0) << buttonCases[j].button;
    }
    EXPECT_TRUE(catcher.urls.isEmpty());

    // The new-version link opens the help topic and emits nothing.
    QTest::mouseClick(view->ui.ButtonNewVerLnk, Qt::LeftButton);
    // Done before the fatal check below, which could leave the test while Qt still held a pointer
    // to the local catcher.
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(QUrlQuery(catcher.urls.at(0)).queryItemValue("link"), "new_version");
    EXPECT_EQ(QUrlQuery(catcher.urls.at(0)).queryItemValue("hl"), "en");
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 1);
}

TEST_F(UpdaterViewTest, TextsComeWithALanguageChangeNotAtConstruction) {
    // The bare form, without the view's logic, supplies the designed texts. Comparing with it
    // shows that constructing the view with a manager has not translated anything yet.
    UpdaterViewBase form;
    // Registered widgets are either buttons or labels, and the two have no common text() in a base
    // class, hence the two casts. The key is also the object name, so it finds the counterpart in
    // the bare form.
    for (auto entry : view->registeredWidgets().toStdMap()) {
        const auto* button = qobject_cast<QAbstractButton*>(entry.second);
        const auto* label = qobject_cast<QLabel*>(entry.second);
        const QString shown = button ? button->text() : label->text();
        const QWidget* placeholder = form.findChild<QWidget*>(entry.first);
        const QString designed = button ? static_cast<const QAbstractButton*>(placeholder)->text()
                                        : static_cast<const QLabel*>(placeholder)->text();
        EXPECT_EQ(shown, designed) << entry.first.toStdString();
    }
    EXPECT_EQ(view->windowTitle(), form.windowTitle());

    // Emitting the manager's signal directly stands for a language change. From then on the
    // registered widgets and the window title show the localized texts.
    emit manager->languageChanged();
    EXPECT_EQ(view->ui.ButtonStart->text(), "Start");
    EXPECT_EQ(view->ui.ButtonNewVerLnk->text(), "Check for a new version");
    EXPECT_EQ(view->ui.DownloadErrorText->text(), "Result: ");
    EXPECT_EQ(view->windowTitle(), "Replivo");
}

TEST_F(UpdaterViewTest, ModesSwitchTheButtonsAndPanels) {
    // isVisible() needs shown ancestors, so without this line each check for a visible widget
    // would fail and each check for a hidden one would prove nothing.
    view->show();
    EXPECT_TRUE(view->ui.ButtonStart->isVisible());
    EXPECT_FALSE(view->ui.ButtonStop->isVisible());
    EXPECT_FALSE(view->ui.LoadingUpdatesWidget->isVisible());
    EXPECT_FALSE(view->ui.DownloadSuccesWidget->isVisible());
    EXPECT_FALSE(view->ui.CodeSucsesedWidget->isVisible());
    EXPECT_FALSE(view->ui.StopDownloadingAndExit->isVisible());
    EXPECT_FALSE(view->ui.ApplyChangesAfterDownloading->isVisible());
    EXPECT_EQ(view->focusWidget(), view->ui.ButtonStart);

    // Puts a result line on screen first, so the check after the switch shows that starting a run
    // takes the old result away.
    view->setCodeSucs("Operation_cancelled");
    view->switchToDownloadingMode();
    EXPECT_FALSE(view->ui.ButtonStart->isVisible());
    EXPECT_TRUE(view->ui.ButtonStop->isVisible());
    EXPECT_TRUE(view->ui.LoadingUpdatesWidget->isVisible());
    EXPECT_FALSE(view->ui.ButtonViewSelectApplicatoins->isEnabled());
    EXPECT_FALSE(view->ui.CodeSucsesedWidget->isVisible());

    // Leaving downloading mode has to enable the button again, otherwise it would still be
    // disabled in the next run.
    view->ui.ButtonStop->setEnabled(false); // a stop was asked for
    view->switchToConfigurationMode();
    EXPECT_TRUE(view->ui.ButtonStart->isVisible());
    EXPECT_FALSE(view->ui.ButtonStop->isVisible());
    EXPECT_TRUE(view->ui.ButtonStop->isEnabled());
    EXPECT_FALSE(view->ui.LoadingUpdatesWidget->isVisible());
    EXPECT_TRUE(view->ui.ButtonViewSelectApplicatoins->isEnabled());
}

TEST_F(UpdaterViewTest, ProgressFileNameStartButtonAndProducts) {
    // Both ends of the range and a value between them. The bar and the label are set by one call
    // and must agree: 42 gives a bar value of 42 and the text "42 %".
    for (int percents : {0, 42, 100}) {
        view->setPercentsDownloaded(percents);
        EXPECT_EQ(view->ui.LoadingUpdatesProgress->value(), percents);
        EXPECT_EQ(view->ui.LoadedValue->text(), QString::number(percents) + " %");
    }
    view->setDownLoadingFileName("bases/av-i386-0001.bin");
    EXPECT_EQ(view->ui.DownloadFileName->text(), "bases/av-i386-0001.bin");
    view->setStartButtonEnabled(false);
    EXPECT_FALSE(view->ui.ButtonStart->isEnabled());

    QStringList names = {"Protection Harborline Endpoint 11", "Tools Quillgate Shell 3.2"};
    // Replaces the list and does not append to it: after the form's six placeholders the count is
    // 2, not 8. An empty list clears it.
    view->setComponentsNames(names);
    ASSERT_EQ(view->ui.componentsList->count(), 2);
    EXPECT_EQ(view->ui.componentsList->item(1)->text(), "Tools Quillgate Shell 3.2");
    QStringList none;
    view->setComponentsNames(none);
    EXPECT_EQ(view->ui.componentsList->count(), 0);
}

// The shown text and the colour are separate expectations, because they come from the message in
// different ways.
struct ResultCase {
    const char* message;
    const char* shown;
    bool green;
};

// The text needs a key the tables know, with "Something went wrong" for any other message, the
// empty one included. The colour only asks whether the message contains one of the two success
// keys. That is why a success key between other words is green with the fallback text, and a known
// key such as Short_result is red.
const ResultCase resultCases[] = {
    {"Retranslation_successful", "Retranslation successful", true},
    {"All_files_are_up-to-date", "All files are up-to-date", true},
    {"Operation_cancelled", "Operation cancelled", false},
    {"Update_source_is_not_available", "Update source is not available", false},
    {"Update_files_are_damaged", "Update files are damaged", false},
    {"No_such_result_key", "Something went wrong", false},
    {"", "Something went wrong", false},
    // A message that holds a success key is green, also when the tables do not know it.
    {"Prefix All_files_are_up-to-date suffix", "Something went wrong", true},
    {"retranslation_successful", "Something went wrong", false}, // case-sensitive
    {"Short_result", "Done.", false},
};

TEST_F(UpdaterViewTest, ResultLineShowsTheKeysTextInItsColour) {
    view->show();
    // Shows the progress panel first, so the first row proves that a result hides it and brings up
    // the result line in its place.
    view->switchToDownloadingMode();
    for (const ResultCase& c : resultCases) {
        SCOPED_TRACE(c.message);
        view->setCodeSucs(QString::fromLatin1(c.message));
        EXPECT_EQ(view->ui.ReturnCodeDesc->text(), c.shown);
        EXPECT_EQ(view->ui.ReturnCodeDesc->toolTip(), QString());
        EXPECT_TRUE(view->ui.CodeSucsesedWidget->isVisible());
        EXPECT_FALSE(view->ui.LoadingUpdatesWidget->isVisible());
        const char* colour = c.green ? "color: rgb(27, 147, 87);" : "color: rgb(255, 0, 0);";
        // The complete style sheet is compared, so the order of the rules and the missing blank
        // between them count. The caption has the same colour as the text and is bold in addition.
        EXPECT_EQ(view->ui.ReturnCodeDesc->styleSheet(), QString("font: 12px Tahoma;") + colour);
        EXPECT_EQ(view->ui.DownloadErrorText->styleSheet(),
                  QString("font: 12px Tahoma;") + colour + "font-weight: bold;");
    }
}

TEST_F(UpdaterViewTest, ResultLineCutsALongTextAndKeepsItAsTooltip) {
    view->show();
    // Gives the caption its localized text before the result is set. The caption's width is taken
    // off the room for the result, so a later change would shift the place of the cut.
    emit manager->languageChanged();
    view->setCodeSucs(QString::fromLatin1(longKey));
    const QString full = QString::fromLatin1(longText);
    const QString shown = view->ui.ReturnCodeDesc->text();
    const int available = availableWidth();
    const QFontMetrics metrics = resultMetrics();
    // Guards the test's own premise: if the text fitted, the checks below would say nothing about
    // cutting.
    ASSERT_GT(metrics.horizontalAdvance(full), available);

    EXPECT_EQ(view->ui.ReturnCodeDesc->toolTip(), full);
    // Three full stops and not the single ellipsis character, which is why three characters are
    // taken off before the rest is compared with the start of the full text.
    ASSERT_TRUE(shown.endsWith("..."));
    EXPECT_TRUE(full.startsWith(shown.chopped(3)));
    // The longest start of the text that fits, its last three characters replaced.
    EXPECT_LE(metrics.horizontalAdvance(full.left(shown.size())), available);
    EXPECT_GT(metrics.horizontalAdvance(full.left(shown.size() + 1)), available);
    saveScreenshot(view.get(), "main_window_result_elided");

    // A text that fits afterwards has no tooltip.
    view->setCodeSucs("Operation_cancelled");
    // The tooltip of the long text must not stay behind on a text that is shown in full.
    EXPECT_EQ(view->ui.ReturnCodeDesc->text(), "Operation cancelled");
    EXPECT_EQ(view->ui.ReturnCodeDesc->toolTip(), QString());
}

TEST_F(UpdaterViewTest, ResultLineShowsDotsAloneWhenNothingFits) {
    view->show();
    // Makes the panel narrower than the caption alone, so the room left for the result is zero or
    // negative. The view must cope with that width by showing the dots and keeping the text in the
    // tooltip.
    view->ui.CodeSucsesedWidget->resize(20, 21);
    view->setCodeSucs("Operation_cancelled");
    EXPECT_LE(availableWidth(), 0);
    EXPECT_EQ(view->ui.ReturnCodeDesc->text(), "...");
    EXPECT_EQ(view->ui.ReturnCodeDesc->toolTip(), "Operation cancelled");
}

// Takes the part of a receiver that refuses to close. It has a named slot for the string-based
// connection below, so it needs Q_OBJECT, and with the class defined in a source file the moc
// output is included at the end.
class CloseIgnorer : public QObject {
    Q_OBJECT
public slots:
    void ignore(QCloseEvent* event) { event->ignore(); }
};

TEST_F(UpdaterViewTest, CloseEventGoesToTheCloseRequest) {
    view->show();
    QSignalSpy requests(view.get(), SIGNAL(closeRequest(QCloseEvent*)));
    CloseIgnorer ignorer;
    // A direct call within one thread: the slot changes the event through its pointer before the
    // view's close handling returns, and close() then reports the refusal.
    QObject::connect(view.get(), SIGNAL(closeRequest(QCloseEvent*)), &ignorer, SLOT(ignore(QCloseEvent*)));
    EXPECT_FALSE(view->close());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(requests.count(), 1);

    // Removes only the connections to the ignorer. The spy goes on counting, so the second close
    // brings it to 2.
    QObject::disconnect(view.get(), nullptr, &ignorer, nullptr);
    // A close event starts out accepted, so without a receiver that ignores it the request is
    // granted.
    EXPECT_TRUE(view->close()); // nobody ignores it: the window closes
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(requests.count(), 2);
}

} // namespace

#include "updaterview_test.moc"
