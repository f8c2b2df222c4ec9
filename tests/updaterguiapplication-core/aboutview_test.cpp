// The About dialog: its form (fixed size, white, the product name unregistered), the texts of the
// delivered tables with the title and the version (screenshot), the design texts where a table has none,
// a language change, and the two link buttons opening the help site in the current language while the
// dialog stays open.
#include "dialogtest.h"
#include "fakelocalizationmanager.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Gives these tests their own suite name; the localization, the screenshot and the geometry
// helpers come from the shared dialog fixture.
class AboutDialog : public DialogTest {};

TEST_F(AboutDialog, ShowsItsFormWithTheTablesTextsTheTitleAndTheVersion) {
    AboutView view(localization);
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    EXPECT_EQ(view.minimumSize(), QSize(420, 320));
    EXPECT_EQ(view.maximumSize(), QSize(420, 320));
    EXPECT_FALSE(view.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(view.isModal()); // the presenter makes it modal
    EXPECT_EQ(view.contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_FALSE(view.windowIcon().isNull());

    // Each entry is x, y, width, height within the parent. The Footer starts at -1 and is 421
    // wide, so it ends at 420, the dialog's right edge.
    expectGeometries(&view, {
                                {"Header", {0, 0, 421, 31}},
                                {"label_ProductName", {10, 0, 401, 31}},
                                {"line_2", {0, 29, 420, 2}},
                                {"horizontalLayoutWidget", {10, 30, 401, 31}},
                                {"verticalLayoutWidget", {10, 60, 401, 177}},
                                {"ButtonForum", {10, 245, 401, 20}},
                                {"ButtonBase", {10, 265, 401, 20}},
                                {"line", {0, 287, 420, 2}},
                                {"Footer", {-1, 288, 421, 33}},
                                {"layoutWidget", {0, 288, 421, 33}},
                            });

    // The version and product name labels are left out because their texts do not come from the
    // tables; they are checked separately below.
    const QStringList keys = {"ButtonBase", "ButtonForum", "Ok", "labelAbout", "labelBuild", "labelCryptoC"};
    // The view takes over the translated texts in this call, so it has to come before the
    // comparisons.
    view.languageChanged();
    expectRegisteredTexts(view, &view, keys);
    EXPECT_EQ(view.windowTitle(), localization->text("AboutWindowTitle", ""));
    EXPECT_EQ(view.findChild<QLabel*>("label")->text(), "4.1.0.474");
    EXPECT_EQ(view.findChild<QLabel*>("label_ProductName")->text(), "Tarvellon Replivo");
    EXPECT_EQ(view.findChild<QLabel*>("labelAbout")->font().pixelSize(), 12);

    show(&view);
    const QImage image = saveScreenshot(&view, "about").toImage();
    EXPECT_EQ(image.size(), QSize(420, 320));
    // The point (4, 150) lies left of the layouts, which begin at x = 10, and between the Header
    // and the Footer, so no child covers it.
    EXPECT_EQ(QColor(image.pixel(4, 150)), QColor(Qt::white)); // the dialog's own background
}

TEST_F(AboutDialog, KeepsTheDesignTextsWhereTheTablesHaveNone) {
    FakeLocalizationManager empty;
    AboutView view(&empty);
    // The design texts are noted before languageChanged(), the call that could overwrite them.
    const QString forum = view.findChild<QPushButton*>("ButtonForum")->text();
    const QString about = view.findChild<QLabel*>("labelAbout")->text();
    view.languageChanged();
    // The title has no design text to fall back on and shows its key, while the widgets below keep
    // what the form gave them.
    EXPECT_EQ(view.windowTitle(), "AboutWindowTitle");
    EXPECT_EQ(view.findChild<QLabel*>("label")->text(), "4.1.0.474");
    EXPECT_EQ(view.findChild<QPushButton*>("ButtonForum")->text(), forum);
    // Without this, the comparison above would also pass if the button had no text at all.
    EXPECT_FALSE(forum.isEmpty());
    EXPECT_EQ(view.findChild<QLabel*>("labelAbout")->text(), about);
    EXPECT_EQ(view.findChild<QPushButton*>("Ok")->text(), "OK");
    EXPECT_EQ(view.findChild<QLabel*>("labelBuild")->text(), "Build:");
}

TEST_F(AboutDialog, FollowsALanguageChange) {
    FakeLocalizationManager tables;
    tables.texts = {{"AboutWindowTitle", "About"}, {"ButtonForum", "Forum"}};
    AboutView view(&tables);
    view.languageChanged();
    EXPECT_EQ(view.windowTitle(), "About");

    // Language and texts are both changed before the signal, since the view reads them while
    // handling it.
    tables.languageName = "de";
    tables.texts = {{"AboutWindowTitle", "Info"}, {"ButtonForum", "Forum (de)"}};
    // Only the manager's signal is sent here, with no direct call to the view, so the new texts
    // prove that the view is connected to it.
    emit tables.languageChanged();
    EXPECT_EQ(view.windowTitle(), "Info");
    EXPECT_EQ(view.findChild<QPushButton*>("ButtonForum")->text(), "Forum (de)");
    EXPECT_EQ(view.findChild<QLabel*>("label")->text(), "4.1.0.474");

    // The catcher must exist before the link is opened, so that the address ends up in its list.
    CaughtLinks browser({"https"});
    view.openForum();
    ASSERT_EQ(browser.urls().size(), 1);
    // The language is taken when the link is opened, so it is the new one and not the one the view
    // was created with.
    EXPECT_EQ(QUrlQuery(browser.urls().at(0)).queryItemValue("hl"), "de");
}

TEST_F(AboutDialog, LinkButtonsOpenTheHelpSiteAndLeaveTheDialogOpen) {
    AboutView view(localization);
    view.languageChanged();
    show(&view);
    CaughtLinks browser;
    // The clicks are made in the order of the topics array below, which pairs address 0 with
    // "forum" and address 1 with "kb".
    QTest::mouseClick(view.findChild<QPushButton*>("ButtonForum"), Qt::LeftButton);
    QTest::mouseClick(view.findChild<QPushButton*>("ButtonBase"), Qt::LeftButton);
    ASSERT_EQ(browser.urls().size(), 2);
    const char* topics[] = {"forum", "kb"};
    for (int i = 0; i < 2; ++i) {
        // The parameters are compared one by one after parsing, so their order in the address does
        // not matter.
        const QUrlQuery query(browser.urls().at(i));
        EXPECT_EQ(browser.urls().at(i).scheme(), "https");
        EXPECT_EQ(query.queryItemValue("hl"), localization->language());
        EXPECT_EQ(query.queryItemValue("link"), topics[i]);
        EXPECT_EQ(query.queryItemValue("pid"), "trp");
        EXPECT_EQ(query.queryItemValue("version"), "4.1.0.474");
    }
    EXPECT_TRUE(view.isVisible());
}

} // namespace
