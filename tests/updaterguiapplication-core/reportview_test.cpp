// The report window's view: the form as designed, closed() on every way of closing, the live lines
// with their trim at 500 (a table of counts), a cleared area that keeps the lines for the next trim, a
// whole text that replaces the area, retranslation and a failed connection.
#include "blockonscreen.h"
#include "productcatalogue.h"

#include "application/guiresources.h"
#include "view/reportview.h"

#include "common/runtimeinitializationexception.h"
#include "localization/localizationmanager.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ReportViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerGuiResources();
        ASSERT_TRUE(folder.isValid());
        localization = std::make_unique<LocalizationManager>(
            LocalizationManagerParameters{QStringLiteral(GUI_DATA_DIR "/locale_ui.ini"),
                                          folder.filePath("none.ini"), folder.filePath("none2.ini")});
        view = std::make_unique<ReportView>(localization.get());
    }

    void send(int first, int last) {
        for (int i = first; i <= last; ++i)
            ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "setMessage", Qt::DirectConnection,
                                                  Q_ARG(QString, line(i))));
    }
    static QString line(int i) { return QStringLiteral("line %1").arg(i); }
    static QString lines(int first, int last) {
        QStringList text;
        for (int i = first; i <= last; ++i)
            text.append(line(i));
        return text.join('\n');
    }
    QString shown() const { return view->ui.TextArea->toPlainText(); }

    /// Whether line i (block i - 1: no trim in between) is on screen whole, in the area as laid out.
    bool onScreen(int i) const {
        QCoreApplication::processEvents();
        QPlainTextEdit* area = view->ui.TextArea;
        const QTextBlock block = area->document()->findBlockByNumber(i - 1);
        EXPECT_EQ(block.text(), line(i));
        return blockOnScreen(area, block);
    }

    QTemporaryDir folder;
    std::unique_ptr<LocalizationManager> localization;
    std::unique_ptr<ReportView> view;
};

TEST_F(ReportViewTest, FormIsAFixedWindowWithAReadOnlyTextAreaAndOk) {
    EXPECT_EQ(view->objectName(), "ReportClass");
    EXPECT_EQ(view->size(), QSize(714, 540));
    EXPECT_EQ(view->minimumSize(), QSize(714, 540));
    EXPECT_EQ(view->maximumSize(), QSize(714, 540));
    EXPECT_FALSE(view->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(view->windowIcon().isNull());
    EXPECT_EQ(view->windowTitle(), "Report");
    EXPECT_FALSE(view->isModal());

    EXPECT_EQ(view->ui.TextArea->geometry(), QRect(2, 0, 711, 511));
    EXPECT_TRUE(view->ui.TextArea->isReadOnly());
    EXPECT_EQ(view->ui.TextArea->parentWidget(), view.get());
    EXPECT_EQ(view->ui.layoutWidget->geometry(), QRect(360, 510, 351, 33));
    EXPECT_EQ(view->ui.Ok->parentWidget(), view->ui.layoutWidget);
    EXPECT_EQ(view->ui.Ok->minimumSize(), QSize(100, 23));
    EXPECT_EQ(view->ui.hboxLayout->spacing(), 6);
    EXPECT_EQ(view->registeredWidgets().keys(), QStringList({"Ok", "TextArea"}));
    EXPECT_EQ(view->registeredWidgets().value("TextArea"), view->ui.TextArea);
}

TEST_F(ReportViewTest, EveryWayOfClosingEmitsClosedAndHides) {
    QSignalSpy closed(view.get(), &ReportView::closed);
    QSignalSpy rejected(view.get(), &QDialog::rejected);

    view->showView();
    view->ui.Ok->click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(view->isVisible());

    view->showView();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 2);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(view->isVisible());

    view->showView();
    EXPECT_TRUE(view->close()); // the window's close button
    EXPECT_EQ(closed.count(), 3);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(view->isVisible());
}

struct TrimCase {
    int received;
    int firstShown; // the area then holds lines firstShown..received
};

void PrintTo(const TrimCase& trimCase, std::ostream* out) {
    *out << trimCase.received << " lines";
}

class ReportTrim : public ReportViewTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(ReportTrim, KeepsTheLastBlockOfFiveHundredAndTheLinesAfterIt) {
    send(1, GetParam().received);
    EXPECT_EQ(shown(), lines(GetParam().firstShown, GetParam().received));
    EXPECT_EQ(view->ui.TextArea->blockCount(), GetParam().received - GetParam().firstShown + 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, ReportTrim,
                         ::testing::Values(TrimCase{1, 1}, TrimCase{499, 1}, TrimCase{500, 1},
                                           TrimCase{501, 1}, TrimCase{999, 1}, TrimCase{1000, 501},
                                           TrimCase{1020, 501}));

TEST_F(ReportViewTest, AClearedAreaKeepsItsLinesForTheNextTrim) {
    send(1, 300);
    view->initTextArea();
    EXPECT_EQ(shown(), QString());
    send(301, 499);
    EXPECT_EQ(shown(), lines(301, 499));
    send(500, 500);
    EXPECT_EQ(shown(), lines(1, 500));
}

TEST_F(ReportViewTest, AWholeTextReplacesTheAreaAndKeepsTheLines) {
    send(1, 10);
    view->setReportText("first\nsecond");
    EXPECT_EQ(shown(), "first\nsecond");
    send(11, 500);
    EXPECT_EQ(shown(), lines(1, 500));
}

// As a log view: a whole text opens on its last line; lines that come keep the last one on screen until
// the user scrolls up, and again once they scroll back to the end; lines that came while the window was
// hidden are at the end when it shows.
TEST_F(ReportViewTest, TheAreaFollowsTheEndUntilTheUserScrollsUp) {
    view->setReportText(lines(1, 200));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    EXPECT_TRUE(onScreen(200));
    EXPECT_FALSE(onScreen(1));

    send(201, 210);
    EXPECT_TRUE(onScreen(210));
    view->ui.TextArea->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    ASSERT_FALSE(onScreen(210));
    const int scrolled = view->ui.TextArea->verticalScrollBar()->value();
    send(211, 220);
    EXPECT_EQ(view->ui.TextArea->verticalScrollBar()->value(), scrolled);
    EXPECT_FALSE(onScreen(220));
    view->ui.TextArea->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    send(221, 230);
    EXPECT_TRUE(onScreen(230));

    view->hide();
    send(231, 400);
    view->show();
    EXPECT_TRUE(onScreen(400));
}

TEST_F(ReportViewTest, ALanguageChangeRetranslatesAndSetsTheTitle) {
    view->ui.Ok->setText("changed");
    view->setWindowTitle("changed");
    localization->languageChanged();
    EXPECT_EQ(view->ui.Ok->text(), "OK");
    EXPECT_EQ(view->windowTitle(), "Report");
}

TEST(ReportViewConstruction, FailsWhenItsSignalsCannotBeConnected) {
    try {
        ReportView view(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeInitializationException& error) {
        EXPECT_STREQ(error.what(), "Internal signal connection error");
    }
}

} // namespace
