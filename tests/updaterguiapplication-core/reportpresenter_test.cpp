// The report window's presenter with the real view, reports manager and string tables: its null
// arguments and failed connection, the file mode (the file of each moment, a missing file created
// empty, a file the user may only read), the live mode (lines appended on another thread arrive in
// order), the restore and minimise table against the tray icon and the main window's events, and
// screenshots of both modes.
#include "blockonscreen.h"
#include "presenterfakes.h"
#include "productcatalogue.h"
#include "screenshot.h"

#include "application/guiresources.h"
#include "presenter/ireportpresenter.h"
#include "presenter/reportpresenter.h"
#include "view/guibinding.h"
#include "view/reportview.h"

#include "../application-core/fakereportsmanager.h"
#include "common/runtimeinitializationexception.h"
#include "localization/localizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "reports/filelogger.h"
#include "reports/reportsmanager.h"
#include "reports/rotatorfileloger.h"
#include "settings/updaterconfigurationmodel.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using product_test::writeFile;

// Resolves the report presenter from a real container and observes it through the ReportView found
// among the top-level widgets. compose() registers the neighbours, construct() resolves the
// presenter, and a test then switches the view mode, opens or hides the window and compares the
// text area or its visibility. A test that needs its own reports manager calls compose() first,
// since construct() composes the default set only when no container exists yet. The table of steps
// at the end reuses the same fixture to follow one window through several events.
class ReportPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerGuiResources();
        ASSERT_TRUE(folder.isValid());
        reportFile = folder.filePath("report.txt");
    }

    void TearDown() override {
        // The presenter goes before the container it was resolved from. The immutable attribute is
        // taken off last, while the folder still exists, because the temporary folder could not
        // delete the file otherwise.
        presenter.reset();
        container.reset();
        if (immutable)
            QProcess::execute("chattr", {"-i", reportFile});
    }

    /// The presenter's neighbours; `reports` replaces the real reports manager.
    void compose(IReportsManager* reports = nullptr) {
        container = std::make_unique<QPlimbContainer>();
        QPlimbContainer& c = *container;
        c.registerInstance<QPlimbContainer, QPlimbContainer>(&c, QStringLiteral("self"));
        c.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(Lifestyle(LifestyleSingleton));
        c.registerType<GuiBinding>(Tag(QStringLiteral("guiBinding")));
        c.registerType<ReportView>();
        c.registerType<IReportPresenter, ReportPresenter>();
        // The two other paths name files that the fixture never creates, so the texts come from
        // locale_ui.ini alone.
        localization = new LocalizationManager(
            LocalizationManagerParameters{QStringLiteral(GUI_DATA_DIR "/locale_ui.ini"),
                                          folder.filePath("none.ini"), folder.filePath("none2.ini")});
        c.registerInstance<ILocalizationManager, LocalizationManager>(localization, QString());
        // The real manager takes two loggers of the same interface, told apart by the names
        // TraceLog and ReportLog, so both are registered before it is built. With a substitute,
        // this block is skipped and `manager` stays null, so tests that use `manager` need the
        // default set.
        if (!reports) {
            c.registerInstance<IFileLogger, FileLogger>(new FileLogger, QStringLiteral("TraceLog"));
            c.registerInstance<IFileLogger, RotatorFileLoger>(new RotatorFileLoger,
                                                              QStringLiteral("ReportLog"));
            auto* model = c.resolve<IUpdaterConfigurationModel>(QStringLiteral("*"));
            manager = new ReportsManager(model->reportSettings(), c.resolve<IFileLogger>("TraceLog"),
                                         c.resolve<IFileLogger>("ReportLog"));
            reports = manager;
            // Directs the report into the temporary folder before the presenter is resolved, so
            // each test has a report file of its own.
            manager->setReportFileName(reportFile);
        }
        c.registerInstance<IReportsManager, IReportsManager>(reports, QString());
    }

    // The returned pointer is borrowed from `presenter` and is valid until that is reset or filled
    // again.
    IReportPresenter* construct() {
        if (!container)
            compose();
        presenter.emplace(container.get(), QStringLiteral("*"));
        return presenter->data();
    }

    // The window is found through the application because the tests hold only the presenter's
    // interface. The result is null while no ReportView exists, so callers construct the presenter
    // first.
    static ReportView* view() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<ReportView*>(widget))
                return found;
        }
        return nullptr;
    }
    // Blocks are joined with '\n', so a file that ends in a line break shows a final empty block
    // and compares equal to the file's whole text.
    static QString shown() { return view()->ui.TextArea->toPlainText(); }

    QTemporaryDir folder;
    QString reportFile;
    // Set only after chattr has succeeded, so that TearDown() undoes just what a test really did.
    bool immutable = false;
    std::unique_ptr<QPlimbContainer> container;
    // Optional, so that resolving can wait until the container is filled. It is declared after the
    // container and is therefore destroyed before it.
    std::optional<QPlimbPointer<IReportPresenter>> presenter;
    LocalizationManager* localization = nullptr;
    ReportsManager* manager = nullptr;
};

TEST_F(ReportPresenterTest, NamesTheFirstNullArgument) {
    compose();
    ReportView window(localization);
    UpdaterConfigurationModel model;
    GuiBinding binding;
    // Arguments before position firstNull are real and the rest are null. With firstNull 2 the
    // window and the model are given while the binding and the last argument are null, so the
    // binding is the one to be named.
    product_test::expectTheFirstNullArgumentNamed([&](int firstNull) {
        ReportPresenter failing(firstNull > 0 ? &window : nullptr, firstNull > 1 ? &model : nullptr,
                                firstNull > 2 ? &binding : nullptr, nullptr);
    });
}

TEST_F(ReportPresenterTest, FailsWithAReportsManagerThatAnnouncesNoLines) {
    compose(new StubReportsManager);
    try {
        construct();
        // Reached only when construct() returns normally; without it the test would pass if
        // nothing were thrown.
        ADD_FAILURE() << "no exception";
    } catch (const RuntimeInitializationException& error) {
        EXPECT_STREQ(error.what(), "View signals initialize failed");
    }
}

TEST_F(ReportPresenterTest, FileModeShowsTheFileOfEachMoment) {
    // The bytes c3 a4 are one character in UTF-8 but two in Latin-1, so the comparison below also
    // fixes how the file is decoded.
    writeFile(reportFile, "first run\n\xc3\xa4 done\n");
    IReportPresenter* report = construct();
    EXPECT_FALSE(view()->isModal());
    report->run();
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(shown(), QString::fromUtf8("first run\n\xc3\xa4 done\n"));

    manager->appendReportFile("a live line"); // replaced by the file's text at the next opening
    writeFile(reportFile, "second run\n");
    report->run();
    EXPECT_EQ(shown(), "second run\n");
}

TEST_F(ReportPresenterTest, AMissingFileIsCreatedEmpty) {
    IReportPresenter* report = construct();
    // Construction alone must not create the file, otherwise its existence after run() would prove
    // nothing.
    ASSERT_FALSE(QFile::exists(reportFile));
    // Puts text into the area first, so that the empty area below shows that run() replaced it.
    view()->setReportText("old");
    report->run();
    EXPECT_TRUE(QFile::exists(reportFile));
    EXPECT_EQ(QFile(reportFile).size(), 0);
    EXPECT_EQ(shown(), QString());
    EXPECT_TRUE(view()->isVisible());
}

// A file that cannot be opened for writing (immutable for root, read-only for others) is still read.
TEST_F(ReportPresenterTest, AFileTheUserMayOnlyReadIsShown) {
    writeFile(reportFile, "kept report\n");
    IReportPresenter* report = construct();
    // Root may write regardless of the permission bits, so only the immutable attribute makes the
    // file read-only for it.
    if (geteuid() == 0) {
        if (QProcess::execute("chattr", {"+i", reportFile}) != 0)
            GTEST_SKIP() << "the file system refuses the immutable attribute";
        immutable = true;
    } else {
        ASSERT_TRUE(QFile::setPermissions(reportFile, QFile::ReadOwner));
    }
    // Checks that opening for writing really fails in either branch; if it succeeded, the test
    // would only repeat the ordinary file mode.
    ASSERT_FALSE(QFile(reportFile).open(QIODevice::ReadWrite));
    report->run();
    EXPECT_EQ(shown(), "kept report\n");
}

TEST_F(ReportPresenterTest, LinesFromAnotherThreadArriveInOrder) {
    IReportPresenter* report = construct();
    // Live mode is chosen and the area cleared before the window opens; in file mode run() would
    // load the report file instead. clearLogWindow is called by name, and the direct connection
    // finishes it before the next line.
    report->setViewModeInternal();
    QMetaObject::invokeMethod(report, "clearLogWindow", Qt::DirectConnection);
    report->run();
    QStringList sent;
    // 520 lines go past the view's block of 500 but stay below 1000, the first count at which it
    // drops lines, so all of them must still be shown.
    for (int i = 1; i <= 520; ++i)
        sent.append(QStringLiteral("Downloading file %1 of 520: bases/part%1.bin").arg(i));
    IReportsManager* reports = manager;
    std::thread engine([&] {
        for (const QString& line : sent)
            reports->appendReportFile(line);
    });
    // The thread has ended before the GUI thread handles events again. The wait below runs the
    // event loop until the area holds 520 blocks, one for each line.
    engine.join();
    EXPECT_TRUE(QTest::qWaitFor([] { return view()->ui.TextArea->blockCount() >= 520; }, 10000));
    EXPECT_EQ(shown(), sent.join('\n'));
    saveScreenshot(view(), "report-live-520-lines");
}

TEST_F(ReportPresenterTest, Screenshot) {
    QStringList file;
    // The seconds are padded to two digits: i = 7 gives "12:00:07  Checked bases/part7.bin: up to
    // date".
    for (int i = 1; i <= 40; ++i)
        file.append(QStringLiteral("12:00:%1  Checked bases/part%2.bin: up to date")
                        .arg(i % 60, 2, 10, QChar('0'))
                        .arg(i));
    writeFile(reportFile, (file.join('\n') + "\nAll files are up-to-date\n").toUtf8());
    IReportPresenter* report = construct();
    localization->languageChanged();
    report->run();
    saveScreenshot(view(), "report-file-mode");
    EXPECT_TRUE(shown().endsWith("All files are up-to-date\n"));
    // It opens on the report's last line.
    QPlainTextEdit* area = view()->ui.TextArea;
    // The file has 41 lines, each ended by a line break, so the area has 42 blocks and the last
    // one is empty. Block 42 - 2 = 40, counted from zero, holds the closing line.
    const QTextBlock last = area->document()->findBlockByNumber(area->blockCount() - 2);
    ASSERT_EQ(last.text(), "All files are up-to-date");
    EXPECT_TRUE(blockOnScreen(area, last));
}

// One step of the window's life and whether the window is visible after it.
struct Step {
    // Must be a key of the `actions` map in the test; at() throws for an unknown one.
    const char* action;
    bool visible;
};

struct ShowCase {
    // Also becomes the name of the generated test, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of ShowCase.
void PrintTo(const ShowCase& showCase, std::ostream* out) {
    *out << showCase.name;
}

class ReportWindowShowing : public ReportPresenterTest, public ::testing::WithParamInterface<ShowCase> {};

// Actions: "started" and "finished" (the update processor), "open" (the main window's report button),
// "tray" (a click of the tray icon), "toTray" (the main window hides into the tray), "mainClosed" (the
// main window closes), "ok", "escape", "closeButton" (the report window's own ways of closing).
TEST_P(ReportWindowShowing, FollowsTheTrayAndTheMainWindow) {
    IReportPresenter* report = construct();
    RecordingTrayIconView tray(localization);
    // The slot is looked up by its text at run time, and a wrong signature only makes connect()
    // return false, hence the assertion.
    ASSERT_TRUE(QObject::connect(&tray, SIGNAL(clicked()), report, SLOT(restore())));
    const std::map<std::string, std::function<void()>> actions = {
        {"started",
         [&] {
             report->setViewModeInternal();
             QMetaObject::invokeMethod(report, "clearLogWindow", Qt::DirectConnection);
         }},
        {"finished", [&] { report->setViewModeExternal(); }},
        {"open", [&] { report->run(); }},
        {"tray", [&] { tray.activate(QSystemTrayIcon::Trigger); }},
        {"toTray", [&] { report->minimize(); }},
        {"mainClosed", [&] { report->close(); }},
        {"ok", [] { view()->ui.Ok->click(); }},
        {"escape", [] { QTest::keyClick(view(), Qt::Key_Escape); }},
        {"closeButton", [] { view()->close(); }},
    };
    // The steps act on one window without a reset, so each expectation depends on all steps before
    // it.
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(step.action);
        actions.at(step.action)();
        EXPECT_EQ(view()->isVisible(), step.visible);
    }
}

// Without "started" the window is in file mode: it stays visible on "toTray" and only "mainClosed"
// hides it. A live window comes back from the tray only if the tray hid it, not after the user
// closed it. "finished" does not change this for a window already open.
INSTANTIATE_TEST_SUITE_P(
    Events, ReportWindowShowing,
    ::testing::Values(
        ShowCase{"liveWindowGoesIntoTheTrayAndBack",
                 {{"started", false},
                  {"open", true},
                  {"open", true},
                  {"toTray", false},
                  {"tray", true},
                  {"toTray", false},
                  {"tray", true}}},
        ShowCase{"liveWindowClosedWithOkStaysClosed",
                 {{"started", false}, {"open", true}, {"ok", false}, {"tray", false}}},
        ShowCase{"liveWindowClosedWithEscapeStaysClosed",
                 {{"started", false}, {"open", true}, {"escape", false}, {"tray", false}, {"toTray", false}}},
        ShowCase{"liveWindowClosedByItsButtonStaysClosed",
                 {{"started", false}, {"open", true}, {"closeButton", false}, {"tray", false}}},
        ShowCase{"liveWindowClosesWithTheMainWindow",
                 {{"started", false}, {"open", true}, {"mainClosed", false}, {"tray", false}}},
        ShowCase{"fileWindowIgnoresTheTray",
                 {{"open", true}, {"toTray", true}, {"tray", true}, {"mainClosed", false}, {"tray", false}}},
        ShowCase{"liveWindowOutlivesTheEndOfTheRun",
                 {{"started", false}, {"open", true}, {"finished", true}, {"toTray", false}, {"tray", true}}},
        ShowCase{"clickingTheTrayShowsNothingBeforeAnOpening",
                 {{"tray", false}, {"started", false}, {"tray", false}}}),
    [](const ::testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

} // namespace
