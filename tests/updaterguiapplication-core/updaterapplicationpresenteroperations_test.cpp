// The main presenter's operations: run() and the window it shows, start (the standard request), stop,
// the close paths (to the tray, while downloading with No and Yes, for good), the single-instance
// restore, the products list, the tray and report settings, the report link, a newer catalogue, the
// missing-language box, saving; with screenshots of the window in its states.
#include "presenterfixture.h"
#include "screenshot.h"
#include "segmentbyte.h"

#include "application/guiresources.h"
#include "application/singleinstance.h"

#include "settings/additionalsettings.h"
#include "settings/componentsettings.h"
#include "settings/reportsettings.h"
#include "settings/shedulersettings.h"
#include "updateobjects/updateobjectmanager.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace presenter_test;

// What a message box showed, answered by the text of one of its buttons.
struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    // True when the box carries a window icon of its own. A box without a parent has no window to
    // take one from.
    bool icon = false;
    bool parentless = false;
};

// Answers the next message box that runs modally: records it, saves its screenshot (when named) and
// clicks the button with the text, or presses the key "<Return>" or "<Escape>" where the box has its
// focus.
class BoxAnswerer : public QObject {
public:
    // Create it before the action that opens the box: a modal box blocks its caller, and only the
    // timer, served by the box's own event loop, can then answer it.
    BoxAnswerer(const QString& answer, const QString& screenshot = QString())
        : m_answer(answer)
        , m_screenshot(screenshot) {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::poll);
        m_timer.start(20);
    }

    SeenBox seen;
    // Stays 0 when no box appeared, which lets a test prove that no question was asked.
    int answered = 0;
    std::function<void()> beforeAnswer; // what happens while the box is open, before it is answered

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until a message box is really on screen the timer keeps running and the next tick looks
        // again.
        if (!box || !box->isVisible())
            return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = !box->windowIcon().isNull();
        seen.parentless = box->parent() == nullptr;
        seen.buttons.clear();
        QAbstractButton* chosen = nullptr;
        // The loop goes on after a match, so that the texts of all buttons are recorded in their
        // order.
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons.append(button->text());
            // Two buttons that both have the action role give Qt no reject or No role from which
            // to choose an Escape button, so the box has to be told which one Escape means.
            EXPECT_EQ(box->buttonRole(button), QMessageBox::ActionRole);
            if (button->text() == m_answer)
                chosen = button;
        }
        if (!m_screenshot.isEmpty())
            saveScreenshot(box, m_screenshot);
        ++answered;
        // Stopped before the callback and the click, since either may run events: another tick
        // would answer the same box twice.
        m_timer.stop();
        // The box has been recorded but not answered yet, so the callback acts while the code that
        // opened it is still waiting.
        if (beforeAnswer)
            beforeAnswer();
        if (m_answer == "<Return>" || m_answer == "<Escape>") {
            // Keys go to the widget that has the focus inside the box, as from a real keyboard, or
            // to the box itself when none has it.
            QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
            QTest::keyClick(focus, m_answer == "<Return>" ? Qt::Key_Return : Qt::Key_Escape);
            // Without this the modal loop would never return and the test would hang instead of
            // failing.
            if (box->isVisible()) // a key the box does not take: it would stay open
                box->done(-1);
            return;
        }
        ASSERT_NE(chosen, nullptr) << m_answer.toStdString();
        chosen->click();
    }

    QString m_answer;
    QString m_screenshot;
    QTimer m_timer;
};

class OperationsTest : public PresenterTest {
protected:
    void SetUp() override {
        registerGuiResources();
        PresenterTest::SetUp();
    }

    // Starts with the settings file holding the lines.
    void startWith(const QByteArray& settings) {
        // The presenter reads the file while it is constructed, so the file must be written first.
        // Each call creates a new window and points view at it; pointers to widgets of an earlier
        // window are not valid any more.
        writeFile(settingsFile, settings);
        start();
        view = window();
        ASSERT_NE(view, nullptr);
    }

    // Ends the presenter and its container, for a next start in the same test.
    void finish() {
        // The presenter is released before its container. After this, view points to a window that
        // is gone until startWith() sets it again.
        presenter.reset();
        container.reset();
        callLog().clear();
    }

    // The product entry of the element.
    bool chosen(const QString& element) {
        for (const auto& entry : model->componentSettings()->components())
            if (entry->name == element)
                return entry->selected.variant().toBool();
        return false;
    }

    UpdaterView* view = nullptr;
};

// Type 4 is the weekly schedule, which uses the day flags and the time. The last update, 14 March
// 2024, was a Thursday, so the next chosen day is Friday at 18:30, whatever day the test runs on.
const QByteArray twoProducts = "[ComponentSettings]\nHarborlineEndpoint=true\nQuillgateShell=true\n"
                               "[AdditionalSettings]\nAddIconToTray=true\nAnimateIcon=true\n"
                               "MinimizeProgramUponTermination=false\n"
                               "[ShedulerSettings]\nShedulerType=4\nTuesday=true\nFriday=true\nMonday=false\n"
                               "Time=18:30:00\nLastUpdate=2024-03-14T09:30:00\n";

TEST_F(OperationsTest, RunShowsTheTranslatedWindowWithProductsAndScheduleLines) {
    startWith(twoProducts);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), "Replivo");
    EXPECT_EQ(view->ui.ButtonStart->text(), "Start");
    EXPECT_TRUE(callLog().contains("Applications.updateStartButtonEnabled"));
    // Fatal, because the items are read by index below.
    ASSERT_EQ(view->ui.componentsList->count(), 2);
    EXPECT_EQ(view->ui.componentsList->item(0)->text(), "Protection Harborline Endpoint 11");
    EXPECT_EQ(view->ui.componentsList->item(1)->text(), "Tools Quillgate Shell 3.2");
    // Only the beginning is compared, as the time after it is written in the format of the system
    // locale.
    EXPECT_TRUE(view->ui.ShedulerState->text().startsWith("Every week on Tuesday, Friday at "));
    EXPECT_EQ(view->ui.ShedulerNextStart->text(),
              "Next start: Friday at " + QLocale::system().toString(QTime(18, 30), QLocale::ShortFormat));
    EXPECT_TRUE(view->ui.UpdLastText->text().startsWith("Last update: "));
    EXPECT_TRUE(tray()->isShown());
    const QImage shot = saveScreenshot(view, "main_window_idle").toImage();
    // One pixel near the top edge shows that the window's background was really painted in its
    // colour.
    EXPECT_EQ(shot.pixelColor(300, 5), QColor(0xf5, 0xfc, 0xe5));
    // Every label shows its whole text.
    for (QLabel* label : {view->ui.ShedulerState, view->ui.UpdLastText, view->ui.ShedulerNextStart})
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
}

TEST_F(OperationsTest, StartSendsTheStandardRequest) {
    startWith(twoProducts);
    // Leftovers of an earlier run: without them the checks for "0 %" and an empty file name would
    // pass even if start reset nothing.
    view->setPercentsDownloaded(17);
    view->setDownLoadingFileName("old.bin");
    invoke("start");
    ASSERT_EQ(processor()->startedRuns.size(), 1);
    LoadingStructures request;
    request.addStandardComponents = true;
    UpdateObjectManager manager(model, reports);
    // The expected keys are built from the same model and the same request, so the test follows
    // the catalogue. The fixed entry checked next keeps two empty lists from passing as equal.
    EXPECT_EQ(processor()->startedRuns.at(0).keys(), manager.build(request).keys());
    EXPECT_TRUE(processor()->startedRuns.at(0).contains("index/u1901g.xml"));
    EXPECT_EQ(view->ui.ShedulerNextStart->text(), "");
    EXPECT_EQ(view->ui.LoadedValue->text(), "0 %");
    EXPECT_EQ(view->ui.DownloadFileName->text(), "");
}

TEST_F(OperationsTest, ARunShownInTheWindowFromStartToItsResult) {
    startWith(twoProducts);
    invoke("start");
    processor()->emitStarted();
    processor()->percent.setValue(42);
    processor()->fileName.setValue(QStringLiteral("bases/av-i386-0001.bin"));
    EXPECT_EQ(view->ui.ShedulerNextStart->text(), "");
    EXPECT_TRUE(view->ui.ButtonLogWindowLink->isEnabled()); // while downloading
    saveScreenshot(view, "main_window_downloading_42");
    invoke("updateShedulerText"); // nothing while downloading
    EXPECT_EQ(view->ui.ShedulerNextStart->text(), "");

    processor()->emitFinished("Operation_cancelled");
    EXPECT_EQ(view->ui.ReturnCodeDesc->text(), "Operation cancelled");
    EXPECT_TRUE(view->ui.ReturnCodeDesc->styleSheet().contains("rgb(255, 0, 0)"));
    const QImage red = saveScreenshot(view, "main_window_finished_error").toImage();

    // A second run in the same window: the red of the failed result has to give way to green.
    processor()->emitStarted();
    processor()->emitFinished("All_files_are_up-to-date");
    // Underscores become spaces, but the hyphens of the code stay.
    EXPECT_EQ(view->ui.ReturnCodeDesc->text(), "All files are up-to-date");
    const QImage green = saveScreenshot(view, "main_window_finished_green").toImage();

    // The caption "Result: " in its colour, read from the drawn window.
    const QPoint caption =
        view->ui.DownloadErrorText->mapTo(view, QPoint(3, view->ui.DownloadErrorText->height() / 2));
    bool sawRed = false;
    bool sawGreen = false;
    // The scan covers 40 columns and 11 rows. Where the strokes fall depends on the font, and
    // smoothed edges have mixed colours, so a single pixel of the exact colour is enough.
    for (int x = caption.x(); x < caption.x() + 40; ++x) {
        for (int y = caption.y() - 5; y <= caption.y() + 5; ++y) {
            sawRed = sawRed || red.pixelColor(x, y) == QColor(255, 0, 0);
            sawGreen = sawGreen || green.pixelColor(x, y) == QColor(27, 147, 87);
        }
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawGreen);
}

TEST_F(OperationsTest, ACatalogueUpdateIsShownUnderTheProducts) {
    startWith(twoProducts);
    configManager->emitNewVersion(uint(QDateTime(QDate(2024, 3, 1), QTime(9, 15)).toSecsSinceEpoch()));
    EXPECT_TRUE(view->ui.TrpcLastUpdate->isVisible());
    // A label narrower than its size hint would cut the text.
    EXPECT_GE(view->ui.TrpcLastUpdate->width(), view->ui.TrpcLastUpdate->sizeHint().width());
    saveScreenshot(view, "main_window_catalogue_updated");
}

TEST_F(OperationsTest, StopStopsTheProcessorAndDisablesStop) {
    startWith(twoProducts);
    processor()->emitStarted();
    invoke("stop");
    EXPECT_TRUE(callLog().contains("Processor.stop"));
    // Stop can be requested once per run: the button is disabled by the request and enabled again
    // when the run ends.
    EXPECT_FALSE(view->ui.ButtonStop->isEnabled());
    processor()->emitFinished("Operation_cancelled");
    EXPECT_TRUE(view->ui.ButtonStop->isEnabled());
}

TEST_F(OperationsTest, ClosingWithMinimizeToTrayHidesAndTheExitButtonEnds) {
    startWith("[AdditionalSettings]\nAddIconToTray=true\nMinimizeProgramUponTermination=true\n");
    // close() returns false because the close event was refused; the window is hidden by the
    // presenter instead.
    EXPECT_FALSE(view->close());
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(callLog().contains("Report.minimize"));
    EXPECT_TRUE(tray()->isShown());

    emit tray()->clicked();
    ASSERT_TRUE(view->isVisible());
    // Removed so that the values read below can come only from the save made on exit.
    QFile::remove(settingsFile);
    QSignalSpy closeRequests(view, SIGNAL(closeRequest(QCloseEvent*)));
    // The exit button takes the same way as closing the window, through one close request, but
    // ends the program although minimizing to the tray is on.
    QTest::mouseClick(view->ui.ButtonExit, Qt::LeftButton);
    EXPECT_EQ(closeRequests.count(), 1);
    EXPECT_FALSE(view->isVisible()); // closed for good: the main loop would end here
    EXPECT_TRUE(callLog().contains("Report.close"));
    EXPECT_FALSE(tray()->isShown());
    // The view settings were saved on the way out: the two groups only.
    EXPECT_EQ(savedValue("AdditionalSettings/MinimizeProgramUponTermination").toBool(), true);
    // The file this test started with had no schedule group, so a valid value shows that the save
    // wrote the whole group and not just the values that were loaded.
    EXPECT_TRUE(savedValue("ShedulerSettings/Monday").isValid());
    EXPECT_FALSE(savedValue("ReportSettings/ReportFileName").isValid());
}

TEST_F(OperationsTest, ClosingWhileDownloadingAsksAndNoKeepsTheRun) {
    startWith(twoProducts);
    processor()->emitStarted();
    // It has to exist before close(), which does not return until the box has been answered.
    BoxAnswerer answerer("No", "box_stop_downloading_and_exit");
    EXPECT_FALSE(view->close());
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(answerer.seen.title, "Tarvellon Replivo");
    EXPECT_EQ(answerer.seen.text, "Mirroring is in progress. Stop it and exit?");
    EXPECT_EQ(answerer.seen.buttons, (QStringList{"Yes", "No"}));
    EXPECT_TRUE(answerer.seen.icon);
    EXPECT_TRUE(answerer.seen.parentless);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(callLog().contains("Processor.stop"));
    // If "No" had left a pending exit behind, the end of the run would now close the window.
    processor()->emitFinished("Retranslation_successful");
    EXPECT_TRUE(view->isVisible()); // No asked nothing more of the run's end
}

// Only a click on "Yes" stops the run and ends the program: Return and Escape answer "No".
TEST_F(OperationsTest, ReturnOrEscapeOnTheStopQuestionAnswersNo) {
    // Each key gets a fresh start, so that the outcome of the first can't influence the second.
    for (const char* key : {"<Return>", "<Escape>"}) {
        SCOPED_TRACE(key);
        startWith(twoProducts);
        processor()->emitStarted();
        BoxAnswerer answerer(key);
        EXPECT_FALSE(view->close());
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(callLog().contains("Processor.stop"));
        processor()->emitFinished("Retranslation_successful");
        EXPECT_TRUE(view->isVisible());
        finish();
    }
}

// Exit through the button while a run goes on, answered "No": the tray icon stays (animated as it was)
// and closing the window still hides it into the tray, during the run and after it.
TEST_F(OperationsTest, ExitWhileDownloadingAnsweredNoKeepsTheTrayIconAndClosingToTheTray) {
    // The icon is shown in both cases but animated in one only, so a "No" that hid the icon, or
    // restored it with the wrong animation, is noticed.
    const struct {
        const char* animate;
        bool animated;
    } cases[] = {{"true", true}, {"false", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animate);
        startWith(QByteArray("[AdditionalSettings]\nAddIconToTray=true\nMinimizeProgramUponTermination=true\n"
                             "AnimateIcon=") +
                  c.animate + "\n");
        processor()->emitStarted();
        ASSERT_TRUE(tray()->isShown());
        ASSERT_EQ(tray()->isAnimated(), c.animated);
        {
            BoxAnswerer answerer("No");
            QTest::mouseClick(view->ui.ButtonExit, Qt::LeftButton);
            EXPECT_EQ(answerer.answered, 1);
        }
        EXPECT_TRUE(view->isVisible());
        EXPECT_TRUE(tray()->isShown());
        // Compared with the state before the question: the answer must neither stop a running
        // animation nor start one that is switched off.
        EXPECT_EQ(tray()->isAnimated(), c.animated);
        EXPECT_FALSE(callLog().contains("Processor.stop"));

        {
            BoxAnswerer none("Yes"); // a question here would stop the run: none must come
            // Unlike the exit button, closing the window with the tray setting on hides it without
            // a question, even during a run.
            EXPECT_FALSE(view->close());
            // Gives anything that close() may have posted a chance to run before the answers are
            // counted.
            QCoreApplication::processEvents();
            EXPECT_EQ(none.answered, 0);
        }
        EXPECT_FALSE(view->isVisible()); // in the tray, the run going on
        EXPECT_TRUE(tray()->isShown());
        EXPECT_TRUE(callLog().contains("Report.minimize"));

        // The window must be back on screen before the second close, or its being hidden
        // afterwards would prove nothing.
        emit tray()->clicked();
        processor()->emitFinished("Retranslation_successful");
        EXPECT_FALSE(view->close());
        EXPECT_FALSE(view->isVisible()); // after the run too
        EXPECT_TRUE(tray()->isShown());
        EXPECT_FALSE(callLog().contains("Processor.stop"));
        finish();
    }
}

// The run ends by itself while the user reads the question: "No" leaves the icon as the ended run left
// it, not animated, and closing still goes to the tray; "Yes" ends the program at once, without a stop.
TEST_F(OperationsTest, ARunThatEndsWhileTheExitQuestionIsOpenLeavesNothingPending) {
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        startWith("[AdditionalSettings]\nAddIconToTray=true\nMinimizeProgramUponTermination=true\n"
                  "AnimateIcon=true\n");
        processor()->emitStarted();
        ASSERT_TRUE(tray()->isAnimated());
        {
            BoxAnswerer answerer(answer);
            // The run ends while the exit code is still waiting for the answer, so what was true
            // when the question was asked no longer holds when it returns.
            answerer.beforeAnswer = [this] { processor()->emitFinished("Retranslation_successful"); };
            QTest::mouseClick(view->ui.ButtonExit, Qt::LeftButton);
            EXPECT_EQ(answerer.answered, 1);
        }
        // Holds for "Yes" as well: with the run already over there is nothing left to stop.
        EXPECT_FALSE(callLog().contains("Processor.stop"));
        if (QByteArray(answer) == "No") {
            EXPECT_TRUE(view->isVisible());
            EXPECT_TRUE(tray()->isShown());
            // AnimateIcon is on, yet the icon rests, because it moves only during a run.
            EXPECT_FALSE(tray()->isAnimated());
            EXPECT_FALSE(view->close());
            EXPECT_FALSE(view->isVisible()); // to the tray
        } else {
            // "Yes" can't wait for the end of the run here, as that signal has already passed; the
            // window has to close at once.
            EXPECT_FALSE(view->isVisible());
            EXPECT_FALSE(tray()->isShown());
            EXPECT_TRUE(callLog().contains("Report.close"));
        }
        // A later run's end closes nothing.
        emit tray()->clicked();
        // Another full run shows whether a pending exit survived: after "No" the window must still
        // be visible when this run ends.
        processor()->emitStarted();
        processor()->emitFinished("All_files_are_up-to-date");
        if (QByteArray(answer) == "No") {
            EXPECT_TRUE(view->isVisible());
        }
        finish();
    }
}

TEST_F(OperationsTest, ClosingWhileDownloadingWithYesStopsAndEndsWithTheRun) {
    startWith(twoProducts);
    processor()->emitStarted();
    BoxAnswerer answerer("Yes");
    // Even after "Yes" the close event is refused: the run is asked to stop first, and the window
    // closes when the finished signal arrives.
    EXPECT_FALSE(view->close());
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_TRUE(callLog().contains("Processor.stop"));
    EXPECT_TRUE(view->isVisible()); // until the run has ended
    processor()->emitFinished("Operation_cancelled");
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(tray()->isShown());
    // The result of the cancelled run is in the file, so it was stored in the model before the
    // settings were saved on the way out.
    EXPECT_EQ(savedValue("AdditionalSettings/ReturnCodeDesc").toString(), "Operation_cancelled");
}

TEST_F(OperationsTest, ClosingWhenIdleSavesTheViewSettingsAndClosesTheReport) {
    startWith(twoProducts);
    // Set in the model only, so finding it in the file proves that closing saved it.
    model->additionalSettings()->ReturnCodeDesc()->setValue(QStringLiteral("All_files_are_up-to-date"));
    // With no run and no minimizing to the tray the close event is accepted, and close() returns
    // true.
    EXPECT_TRUE(view->close());
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(callLog().contains("Report.close"));
    EXPECT_EQ(savedValue("AdditionalSettings/ReturnCodeDesc").toString(), "All_files_are_up-to-date");
}

// The byte of the single-instance segment, as a second start sets it.
class SecondStartTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        // This instance must start first, or the later ones would not be refused.
        ASSERT_TRUE(running.start()); // this process is the running instance
        startWith(twoProducts);
        // Installed after the window was shown for the first time, so that show is not counted and
        // the tests begin at 0.
        view->installEventFilter(&shows);
    }

    class ShowCounter : public QObject {
    public:
        // Only watches: returning false lets the window handle each event as usual.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show)
                ++count;
            return false;
        }
        int count = 0;
    };

    SingleInstance running{QStringLiteral("UPDATER_UPD")};
    ShowCounter shows;
};

TEST_F(SecondStartTest, ASecondStartBringsTheWindowBackOnce) {
    view->hide(); // in the tray
    // The three refused starts mark the same byte and do not add up, so the window is expected
    // back once and not three times.
    for (int i = 0; i < 3; ++i) {
        SingleInstance second(QStringLiteral("UPDATER_UPD"));
        EXPECT_FALSE(second.start());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000));
    EXPECT_EQ(segmentByte(), 0);
    // Time enough for a second, unwanted show to happen before the count is compared.
    QTest::qWait(300);
    EXPECT_EQ(shows.count, 1);

    view->hide();
    QTest::qWait(300); // the byte was cleared: the window stays in the tray
    EXPECT_FALSE(view->isVisible());
    SingleInstance third(QStringLiteral("UPDATER_UPD"));
    EXPECT_FALSE(third.start());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000));
    // One show for the three starts together and one for the last start.
    EXPECT_EQ(shows.count, 2);
}

TEST_F(OperationsTest, ProductsListFollowsTheChoice) {
    // A product the string tables do not name shows its catalogue text.
    writeFile(folder.filePath("locale_products.ini"), "Workstations_Protection_Header=Protection\n");
    writeFile(settingsFile, "[ComponentSettings]\nHarborlineEndpointAes=true\n");
    compose();
    start();
    view = window();
    ASSERT_EQ(view->ui.componentsList->count(), 1);
    // The string table above holds the heading only, so "Protection" comes from it and the rest of
    // the line from the catalogue.
    EXPECT_EQ(view->ui.componentsList->item(0)->text(), "Protection Harborline Endpoint 11 AES-256");

    for (const auto& entry : model->componentSettings()->components())
        entry->selected.setValue(false);
    // The entries were changed directly in the model, so the list is rebuilt by an explicit call,
    // which must also remove the old item.
    invoke("updateComponentList");
    EXPECT_EQ(view->ui.componentsList->count(), 0);
}

TEST_F(OperationsTest, TrayAndReportSettingsAreApplied) {
    startWith(twoProducts);
    // The icon is shown whenever addIcon is set. It is animated only when addIcon, animate and
    // downloading are all set, as in the fourth row; the fifth row differs from it in animate
    // alone.
    const struct {
        bool addIcon, animate, downloading;
        bool shown, animated;
    } cases[] = {
        {false, true, false, false, false}, {true, false, false, true, false},
        {true, true, false, true, false},   {true, true, true, true, true},
        {true, false, true, true, false},
    };
    for (const auto& c : cases) {
        // The three flags as decimal digits: the last row, with icon and run but no animation, is
        // traced as 100 + 0 + 1 = 101.
        SCOPED_TRACE(c.addIcon * 100 + c.animate * 10 + c.downloading);
        // Brings the window back to idle, so that the run of the fourth row does not reach into
        // the fifth.
        processor()->emitFinished("Retranslation_successful");
        model->additionalSettings()->AddIconToTray()->setValue(c.addIcon);
        model->additionalSettings()->AnimateIcon()->setValue(c.animate);
        if (c.downloading)
            processor()->emitStarted();
        invoke("initElements");
        EXPECT_EQ(tray()->isShown(), c.shown);
        EXPECT_EQ(tray()->isAnimated(), c.animated);
    }

    processor()->emitFinished("Retranslation_successful");
    model->additionalSettings()->TurnTrace()->setValue(true);
    model->reportSettings()->ReportFileName()->setValue(QStringLiteral("mirror-report.txt"));
    invoke("updateSettings");
    EXPECT_TRUE(reports->journalEnabled);
    EXPECT_EQ(reports->reportFile, "mirror-report.txt");
}

TEST_F(OperationsTest, TheReportLinkNeedsAReportOrARun) {
    startWith(twoProducts);
    const QString report = folder.filePath("report.txt");
    model->reportSettings()->ReportFileName()->setValue(report);
    invoke("setReportOpenString");
    // Without a run the link needs a file with content: a missing file and an empty one both leave
    // it disabled.
    EXPECT_FALSE(view->ui.ButtonLogWindowLink->isEnabled()); // no file
    writeFile(report, "");
    invoke("setReportOpenString");
    EXPECT_FALSE(view->ui.ButtonLogWindowLink->isEnabled());
    processor()->emitStarted();
    // The report is still empty; the run alone enables the link, without a call of
    // setReportOpenString.
    EXPECT_TRUE(view->ui.ButtonLogWindowLink->isEnabled());
    processor()->emitFinished("Retranslation_successful");
    invoke("setReportOpenString");
    EXPECT_FALSE(view->ui.ButtonLogWindowLink->isEnabled());
    writeFile(report, "a line\n");
    invoke("setReportOpenString");
    EXPECT_TRUE(view->ui.ButtonLogWindowLink->isEnabled());
}

TEST_F(OperationsTest, ANewerCatalogueReloadsTheProductsAndKeepsTheChoice) {
    startWith(twoProducts);
    // The delivered catalogue lacks the AES build.
    QFile catalogue(folder.filePath("updater.xml"));
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
    QByteArray text = catalogue.readAll();
    catalogue.close();
    // The search text contains the line break and indentation of the catalogue, so a change in its
    // layout ends the test at the check below.
    const int begin = text.indexOf("<element>\n        <name>HarborlineEndpointAes");
    ASSERT_GE(begin, 0);
    // The 10 is the length of the closing tag, which has to go too. With begin at 100 and the tag
    // found at 400, 400 + 10 - 100 = 310 bytes are removed.
    text.remove(begin, text.indexOf("</element>", begin) + 10 - begin);
    writeFile(folder.filePath("updater.xml"), text);
    const int before = model->componentSettings()->components().size();

    emit configManager->configVersionChanged();
    // Exactly one product is gone, so the reload replaced the entries and did not add the new
    // catalogue to the old one.
    EXPECT_EQ(model->componentSettings()->components().size(), before - 1);
    // The model offers each product as a property under its element name; that of the removed
    // product has to disappear with its entry.
    EXPECT_FALSE(model->componentSettings()->property("HarborlineEndpointAes").isValid());
    EXPECT_TRUE(chosen("HarborlineEndpoint"));
    EXPECT_TRUE(chosen("QuillgateShell"));
    EXPECT_TRUE(callLog().contains("Applications.reloadAll"));
}

TEST_F(OperationsTest, TheMissingLanguageBox) {
    startWith(twoProducts);
    BoxAnswerer answerer("Ok", "box_missing_language_file");
    // Called by name with an argument, and directly, so that the call returns only after the box
    // was answered and its record can be read.
    ASSERT_TRUE(QMetaObject::invokeMethod(presenter->data(), "showMessageNoLocaleFile", Qt::DirectConnection,
                                          Q_ARG(QString, "locale_de.ini")));
    EXPECT_EQ(answerer.answered, 1);
    EXPECT_EQ(answerer.seen.text, "Can't find file locale_de.ini");
    EXPECT_EQ(answerer.seen.title, "Tarvellon Replivo");
    EXPECT_EQ(answerer.seen.buttons, QStringList{"Ok"});
    EXPECT_TRUE(answerer.seen.icon);
}

TEST_F(OperationsTest, SavingWritesTheFileAndReBasesTheSchedule) {
    startWith(twoProducts);
    // Remembered first, because starting may already have counted changes; only an increase after
    // saving matters.
    const int changes = processor()->shedulerChanges;
    model->shedulerSettings()->ShedulerType()->setValue(1);
    model->shedulerSettings()->PeriodValue()->setValue(45);
    invoke("saveSettings");
    EXPECT_EQ(savedValue("ShedulerSettings/PeriodValue").toInt(), 45);
    EXPECT_EQ(savedValue("ComponentSettings/QuillgateShell").toBool(), true);
    EXPECT_GT(processor()->shedulerChanges, changes);
    // Type 1 counts the period in minutes, so 45 reads "Every 45 minutes". The text shows that
    // saving refreshed the window too.
    EXPECT_EQ(view->ui.ShedulerState->text(), "Every 45 minutes");
}

TEST_F(OperationsTest, ALanguageRequestRetranslatesAndRefreshes) {
    startWith(twoProducts);
    QSignalSpy languageChanges(localization, SIGNAL(languageChanged()));
    // The language stays the same, so the right texts would already be there; the placeholders
    // make it visible that they were written again.
    view->ui.ButtonStart->setText("placeholder");
    view->ui.ShedulerState->setText("placeholder");
    invoke("languageSetRequest");
    EXPECT_EQ(languageChanges.count(), 1);
    EXPECT_EQ(view->ui.ButtonStart->text(), "Start");
    // The schedule line is composed from settings and not a fixed caption, so it comes back only
    // if the request also refreshes the schedule texts.
    EXPECT_TRUE(view->ui.ShedulerState->text().startsWith("Every week on "));
}

} // namespace
