// The run of the windowed application, through the test driver in a program folder of each case's own:
// its steps and teardown order, the main loop entered again while it returns non-zero, what becomes of
// exceptions raised in event handlers (main loop, nested dialog, start-up dialog), and the fatal error
// box for each class of exception, with screenshots under <build>/screenshots/gui/.
#include "programfolder.h"

#include <QColor>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A Qt translation catalogue without messages: enough for QTranslator::load to succeed.
const QByteArray emptyTranslation = QByteArray::fromHex("3cb86418caef9c95cd211cbf60a1bddd");

void copyProgramData(ProgramFolder& folder) {
    for (const char* name : {"locale_ui.ini", "locale_products.ini", "updater.xml", "updater.ini"})
        folder.copyData(name);
}

TEST(RunApplication, RunsItsStepsInOrderAndTearsDownInOrder) {
    ProgramFolder folder;
    copyProgramData(folder);
    folder.write("qt_en.qm", emptyTranslation); // locale_ui.ini names the language "en"
    const ProgramFolder::Run run = folder.run("steps");
    const QString output = run.lines.join('\n');

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.value("catalogue products"), "6") << qPrintable(output); // loaded before the presenter
    EXPECT_EQ(run.value("font"), "MS Shell Dlg 2 12");
    // An installed translator without messages announces itself only when it is removed, which the
    // teardown does after the presenter and before the container.
    const QStringList order = {"application created", "presenter constructed", "run",
                               "second loop",         "processor shut down",   "presenter deleted",
                               "language changed",    "processor deleted",     "application destroyed"};
    int previous = -1;
    for (const QString& line : order) {
        const int index = run.indexOf(line);
        EXPECT_GT(index, previous) << qPrintable(line) << "\n" << qPrintable(output);
        previous = index;
    }
    EXPECT_TRUE(run.value("box text").isNull()) << qPrintable(output);
}

TEST(RunApplication, RunsWithoutATranslationCatalogue) {
    ProgramFolder folder;
    copyProgramData(folder);
    const ProgramFolder::Run run = folder.run("steps");
    EXPECT_FALSE(run.lines.contains("language changed"));
    EXPECT_TRUE(run.lines.contains("second loop"));
    EXPECT_EQ(run.exitCode, 0);
}

TEST(RunApplication, StandardExceptionInTheMainLoopIsReportedAndTheRunGoesOn) {
    ProgramFolder folder;
    const ProgramFolder::Run run = folder.run("loop-standard");
    EXPECT_EQ(run.value("report"), "main loop failure") << qPrintable(run.lines.join('\n'));
    EXPECT_TRUE(run.lines.contains("still running"));
    EXPECT_TRUE(run.value("box text").isNull());
    EXPECT_EQ(run.exitCode, 0);
}

TEST(RunApplication, StandardExceptionInADialogOfTheMainLoopIsReportedAndTheDialogGoesOn) {
    ProgramFolder folder;
    const ProgramFolder::Run run = folder.run("dialog-standard");
    EXPECT_EQ(run.value("report"), "dialog failure") << qPrintable(run.lines.join('\n'));
    EXPECT_EQ(run.value("dialog returned"), "1"); // accepted later by its own timer
    EXPECT_TRUE(run.value("box text").isNull());
    EXPECT_EQ(run.exitCode, 0);
}

TEST(RunApplication, OtherExceptionInTheMainLoopEndsItWithTheErrorBox) {
    ProgramFolder folder;
    const ProgramFolder::Run run = folder.run("loop-unknown");
    EXPECT_EQ(run.value("box informative"), "Unknown error") << qPrintable(run.lines.join('\n'));
    EXPECT_TRUE(run.value("report").isNull());
    EXPECT_GT(run.indexOf("presenter deleted"), run.indexOf("box informative: Unknown error"));
    EXPECT_EQ(run.lines.last(), "application destroyed");
    EXPECT_EQ(run.exitCode, 0);
}

TEST(RunApplication, ExceptionInAStartUpDialogEndsTheDialogAndReachesTheErrorBox) {
    ProgramFolder folder;
    const ProgramFolder::Run run = folder.run("startup-dialog");
    EXPECT_EQ(run.value("box informative"), "start-up failure") << qPrintable(run.lines.join('\n'));
    EXPECT_FALSE(run.lines.contains("after dialog"));
    EXPECT_FALSE(run.lines.contains("run"));
    EXPECT_EQ(run.lines.last(), "application destroyed");
    EXPECT_EQ(run.exitCode, 0);
}

// Light text pixels on the box's background and dark text pixels: the box was drawn with its texts.
void expectDrawnBox(const QString& path, const QString& size) {
    const QImage image(path);
    ASSERT_FALSE(image.isNull()) << qPrintable(path);
    EXPECT_EQ(QString("%1x%2").arg(image.width()).arg(image.height()), size);
    int dark = 0;
    int light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int lightness = QColor(image.pixel(x, y)).lightness();
            dark += lightness < 80;
            light += lightness > 200;
        }
    }
    EXPECT_GT(dark, 100) << qPrintable(path);
    EXPECT_GT(light, image.width() * image.height() / 2) << qPrintable(path);
}

struct FatalCase {
    const char* scenario;
    const char* informativeText;
};

void PrintTo(const FatalCase& fatalCase, std::ostream* out) {
    *out << fatalCase.scenario;
}

class FatalErrorBox : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalErrorBox, ShowsTheExceptionByItsClassAndEndsInOrder) {
    ProgramFolder folder;
    QDir().mkpath(GUI_SCREENSHOT_DIR);
    const QString screenshot = QString(GUI_SCREENSHOT_DIR "/fatal_box_%1.png").arg(GetParam().scenario);
    QFile::remove(screenshot);
    const ProgramFolder::Run run = folder.run(GetParam().scenario, screenshot);
    const QString output = run.lines.join('\n');

    EXPECT_EQ(run.value("box informative"), QString::fromUtf8(GetParam().informativeText))
        << qPrintable(output);
    EXPECT_EQ(run.value("box title"), "Tarvellon Replivo");
    EXPECT_EQ(run.value("box text"), "Replivo system error occured");
    EXPECT_EQ(run.value("box buttons"), "400"); // Ok alone
    EXPECT_EQ(run.value("box default is ok"), "yes");
    EXPECT_EQ(run.value("box icon 48"), "yes");
    EXPECT_EQ(run.lines.count("box title: Tarvellon Replivo"), 1);
    EXPECT_EQ(run.lines.last(), "application destroyed");
    EXPECT_EQ(run.exitCode, 0);
    expectDrawnBox(screenshot, run.value("box size"));
}

INSTANTIATE_TEST_SUITE_P(
    CatchOrder, FatalErrorBox,
    ::testing::Values(FatalCase{"throw-iorange",
                                "EULA and Privacy Policy file not found in application directory in file "
                                "license.txt"},
                      FatalCase{"throw-iorange-code",
                                "Cannot open EULA and Privacy Policy file in file license.txt with error 5"},
                      FatalCase{"throw-oru", "Can't access agreements \xc3\xa4: 0x80000045 (Access denied)"},
                      FatalCase{"throw-standard", "standard failure"},
                      FatalCase{"throw-unknown", "Unknown error"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) {
        std::string name = info.param.scenario;
        for (char& c : name)
            c = c == '-' ? '_' : c;
        return name;
    });

} // namespace
