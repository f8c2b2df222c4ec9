// The main presenter with the real update processor and the stand-in engine, in a program folder of its
// own (driver scenario "run"): a fresh installation runs the agreement dialogs; Start mirrors a small
// generated folder source through downloading mode to the green result line, and the result key and
// the run's end time reach "updater.ini" on exit; the next start shows that result again, asks
// nothing, and finds the mirror up to date.
#include "foldermirror.h"
#include "programfolder.h"
#include "screenshot.h"

#include <QDateTime>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(UpdaterApplicationPresenterRun, MirrorsAFolderSourceAndKeepsTheResult) {
    ProgramFolder folder;
    folder.installEngine();
    const FolderMirror source(folder, 11);

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    folder.setVariable("REPLIVO_WINDOW_SCREENSHOT", screenshotPath("main_window_real_run"));
    const ProgramFolder::Run first = folder.run("run");
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_EQ(first.exitCode, 0) << first.lines.join('\n').toStdString();
    EXPECT_GE(first.indexOf("eula dialog"), 0);
    EXPECT_GT(first.indexOf("orv dialog"), first.indexOf("eula dialog"));
    EXPECT_GE(first.indexOf("downloading mode"), 0) << first.lines.join('\n').toStdString();
    EXPECT_EQ(first.value("result"), "Retranslation successful") << first.lines.join('\n').toStdString();
    EXPECT_EQ(first.value("result colour"), "green");
    EXPECT_TRUE(first.value("next start").startsWith("Next start: "));
    EXPECT_EQ(first.indexOf("timed out"), -1);

    {
        QSettings saved(folder.filePath("updater.ini"), QSettings::IniFormat);
        EXPECT_EQ(saved.value("AdditionalSettings/ReturnCodeDesc").toString(), "Retranslation_successful");
        const QDateTime lastUpdate = saved.value("ShedulerSettings/LastUpdate").toDateTime();
        EXPECT_TRUE(lastUpdate >= before && lastUpdate <= after)
            << lastUpdate.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(source.mirrored(), source.published());

    folder.setVariable("REPLIVO_WINDOW_SCREENSHOT", QString());
    const ProgramFolder::Run second = folder.run("run");
    ASSERT_EQ(second.exitCode, 0) << second.lines.join('\n').toStdString();
    EXPECT_EQ(second.indexOf("eula dialog"), -1);
    EXPECT_EQ(second.indexOf("orv dialog"), -1);
    EXPECT_EQ(second.value("previous result"), "Retranslation successful");
    EXPECT_EQ(second.value("result"), "All files are up-to-date") << second.lines.join('\n').toStdString();
    EXPECT_EQ(QSettings(folder.filePath("updater.ini"), QSettings::IniFormat)
                  .value("AdditionalSettings/ReturnCodeDesc")
                  .toString(),
              "All_files_are_up-to-date");
}

} // namespace
