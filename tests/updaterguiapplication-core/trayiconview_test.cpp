// The tray icon view: the eight frames cut from the strip, the static icon, the three states, the
// animation ticks (frame 1 first, no reset between animations, nothing while hidden or static), balloons
// only while shown, the activation reasons and the one menu item.
#include "presenterfakes.h"
#include "presenterfixture.h"
#include "screenshot.h"

#include "application/guiresources.h"

#include "common/argumentexception.h"
#include "localization/localizationmanager.h"

#include <QAction>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the tray icon view through a recording subclass that lets a test tick the animation, read
// the frame index and collect balloons. Icons are compared as 16 by 16 images in one pixel format,
// against pieces cut straight from the resource files. Except in the timer test, frames advance
// through tick() with no event loop running, so the timer adds none of its own. The frame index
// lasts through every change of mode, which is why the expected numbers depend on the order of the
// calls.
QImage imageOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Piece i starts at x = 16 * i, so piece 3 covers columns 48 to 63. The conversion matches the one
// in imageOf(), because images of different formats never compare equal.
QImage stripPiece(int i) {
    return QPixmap(":/Icons/UPD_Images/ani_update_16.png")
        .copy(16 * i, 0, 16, 16)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

class TrayIconViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the view is built, which takes its icons from the ":/Icons"
        // resources.
        registerGuiResources();
        ASSERT_TRUE(folder.isValid());
        presenter_test::writeFile(folder.filePath("locale_ui.ini"), presenter_test::uiTable({}));
        manager = std::make_unique<LocalizationManager>(LocalizationManagerParameters{
            folder.filePath("locale_ui.ini"), folder.filePath("none.ini"), folder.filePath("none2.ini")});
        tray = std::make_unique<RecordingTrayIconView>(manager.get());
    }

    // Members are destroyed in reverse order: the view first, then the manager it was given, then
    // the folder with the table.
    QTemporaryDir folder;
    std::unique_ptr<LocalizationManager> manager;
    std::unique_ptr<RecordingTrayIconView> tray;
};

TEST_F(TrayIconViewTest, CutsTheEightFramesFromTheStrip) {
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(imageOf(tray->frameIcon(i)), stripPiece(i)) << i;
    // If the pieces were alike, the loop above would pass even with the frames in the wrong order.
    EXPECT_NE(stripPiece(0), stripPiece(1)); // the frames differ
    EXPECT_EQ(imageOf(tray->idleIcon()),
              QImage(":/Icons/UPD_Images/ico_update_16.png").convertToFormat(QImage::Format_ARGB32));

    // The eight frames and the static icon, four times their size, for a person to look at.
    QImage sheet(9 * 64 + 8 * 4, 64, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the gaps between the tiles have to be filled. The
    // width is nine tiles of 64 and eight gaps of 4, 608 in all.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < 9; ++i) {
        const QIcon icon = i < 8 ? tray->frameIcon(i) : tray->idleIcon();
        // Tiles start 68 pixels apart; the last begins at 544 and ends exactly at 608.
        painter.drawImage(QRect(i * 68, 0, 64, 64), imageOf(icon));
    }
    painter.end();
    EXPECT_TRUE(sheet.save(screenshotPath("tray_frames_and_static_icon"), "PNG"));
}

TEST_F(TrayIconViewTest, StartsHiddenAndAnimatesFromFrameOne) {
    EXPECT_FALSE(tray->isShown());
    EXPECT_FALSE(tray->iconVisible());
    tray->tick();
    EXPECT_EQ(tray->frame(), 0); // hidden: ticks do nothing

    tray->toDownloadingMode();
    EXPECT_TRUE(tray->isShown());
    EXPECT_TRUE(tray->iconVisible());
    EXPECT_TRUE(tray->icon().isNull()); // no image until the first tick
    // A tick moves to the next frame before showing it, so the animation opens with 1, and frame 0
    // first appears at the eighth tick, after 7.
    for (int expected : {1, 2, 3, 4, 5, 6, 7, 0, 1}) {
        tray->tick();
        EXPECT_EQ(tray->frame(), expected);
        EXPECT_EQ(imageOf(tray->icon()), stripPiece(expected));
    }
}

TEST_F(TrayIconViewTest, TheTimerTicksEveryHundredMilliseconds) {
    tray->toDownloadingMode();
    // Frame 2 takes two ticks, so the timer must repeat. If the wait misses it, it comes round
    // again eight ticks later, well within the 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tray->frame() == 2; }, 5000));
}

TEST_F(TrayIconViewTest, StaticModeShowsTheIconAtOnceAndKeepsTheFrameIndex) {
    tray->toDownloadingMode();
    tray->tick();
    tray->tick();
    tray->toConfigurationMode();
    EXPECT_TRUE(tray->isShown());
    EXPECT_FALSE(tray->isAnimated());
    EXPECT_EQ(imageOf(tray->icon()), imageOf(tray->idleIcon()));
    // A tick in static mode must change neither the image nor the index, which stays at the 2
    // reached above.
    tray->tick();
    EXPECT_EQ(imageOf(tray->icon()), imageOf(tray->idleIcon()));
    EXPECT_EQ(tray->frame(), 2);

    tray->toDownloadingMode(); // goes on from the frame after the last one shown
    tray->tick();
    EXPECT_EQ(tray->frame(), 3);

    tray->hide();
    EXPECT_FALSE(tray->isShown());
    EXPECT_FALSE(tray->iconVisible());
    // While hidden the index also stands still, at 3.
    tray->tick();
    EXPECT_EQ(tray->frame(), 3);
}

TEST_F(TrayIconViewTest, BalloonsOnlyWhileShown) {
    tray->showMessage("title", "before");
    tray->toConfigurationMode();
    tray->showMessage("Catalogue", "while static");
    tray->toDownloadingMode();
    tray->showMessage("Catalogue", "while animated");
    tray->hide();
    tray->showMessage("title", "after hide");
    // Four messages were sent, but the ones before the first mode and after hide() are dropped.
    // The check also guards the at() calls below.
    ASSERT_EQ(tray->balloons.size(), 2);
    EXPECT_EQ(tray->balloons.at(0).title, "Catalogue");
    EXPECT_EQ(tray->balloons.at(0).message, "while static");
    EXPECT_EQ(tray->balloons.at(0).icon, QSystemTrayIcon::Information);
    EXPECT_EQ(tray->balloons.at(0).milliseconds, 20000);
    EXPECT_EQ(tray->balloons.at(1).message, "while animated");
}

TEST_F(TrayIconViewTest, ActivationReasonsAndTheMenuItem) {
    QSignalSpy clicked(tray.get(), SIGNAL(clicked()));
    QSignalSpy doubleClicked(tray.get(), SIGNAL(doubleClicked()));
    QSignalSpy rightClicked(tray.get(), SIGNAL(rightClicked()));
    // The spies are never cleared, so each row holds totals so far and not the effect of its own
    // reason. The middle click and the unknown reason repeat 1, 1, 1 because they emit nothing.
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        int clicks, doubleClicks, rightClicks;
    } cases[] = {
        {QSystemTrayIcon::Trigger, 1, 0, 0}, {QSystemTrayIcon::DoubleClick, 1, 1, 0},
        {QSystemTrayIcon::Context, 1, 1, 1}, {QSystemTrayIcon::MiddleClick, 1, 1, 1},
        {QSystemTrayIcon::Unknown, 1, 1, 1},
    };
    for (const auto& c : cases) {
        tray->activate(c.reason);
        EXPECT_EQ(clicked.count(), c.clicks) << c.reason;
        EXPECT_EQ(doubleClicked.count(), c.doubleClicks) << c.reason;
        EXPECT_EQ(rightClicked.count(), c.rightClicks) << c.reason;
    }

    const QList<QAction*> actions = tray->contextMenu().actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.at(0)->text(), "Show Replivo");
    actions.at(0)->trigger();
    // The menu item emits the same signal as a plain click: one from Trigger above, one from here.
    EXPECT_EQ(clicked.count(), 2);
    emit manager->languageChanged();
    // The list was read before the language change, so the view must update this action and not
    // replace it with a new one.
    EXPECT_EQ(actions.at(0)->text(), "Show Replivo");
}

// The exception's text is the bare name of the argument. Only ArgumentException is caught, so
// another type of exception fails the test as well.
TEST(TrayIconViewConstruction, ANullManagerIsRefused) {
    try {
        TrayIconView refused(nullptr);
        FAIL() << "no exception";
    } catch (const ArgumentException& error) {
        EXPECT_STREQ(error.what(), "localizationManager");
    }
}

} // namespace
