// The main presenter with the real update processor and the stand-in engine, in a program folder of its
// own (driver scenario "run"): a fresh installation runs the agreement dialogs; Start mirrors a small
// generated folder source through downloading mode to the green result line, and the result key and
// the run's end time reach "updater.ini" on exit; the next start shows that result again, asks
// nothing, and finds the mirror up to date.
#include "programfolder.h"
#include "screenshot.h"

#include "sample_source.h"

#include <QDateTime>
#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

TEST(UpdaterApplicationPresenterRun, MirrorsAFolderSourceAndKeepsTheResult) {
    ProgramFolder folder;
    folder.installEngine();
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString source = outside.filePath("source");
    const QString mirror = outside.filePath("mirror");
    const std::vector<sample_source::FileSpec> files = sample_source::Plan({"QGS"}, 5, 100, 30000, 11);
    std::string error;
    ASSERT_TRUE(sample_source::Write(source.toStdString(), "index/u0607g.xml", files, 11, &error)) << error;
    {
        QSettings settings(folder.filePath("updater.ini"), QSettings::IniFormat);
        settings.setValue("ComponentSettings/QuillgateShell", true);
        settings.setValue("UpdatesSourceSettings/SourceTlabServer", false);
        settings.setValue("UpdatesSourceSettings/SourceCustom", true);
        settings.setValue("UpdatesSourceSettings/SourceCustomPath", source);
        settings.setValue("DirectoriesSettings/MoveToCurrentFolder", false);
        settings.setValue("DirectoriesSettings/MoveToCustomFolder", true);
        settings.setValue("DirectoriesSettings/UpdatesFolder", mirror);
        settings.setValue("DirectoriesSettings/TempFolder", outside.filePath("temp"));
        settings.setValue("AdditionalSettings/AddIconToTray", false);
        settings.setValue("AdditionalSettings/MinimizeProgramUponTermination", false);
        settings.setValue("ReportSettings/ReportFileName", folder.filePath("report.txt"));
    }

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
    QStringList expected{"index/u0607g.xml"};
    for (const auto& file : files)
        expected << QString::fromStdString(file.path);
    expected.sort();
    EXPECT_EQ(filesBelow(mirror + "/Updates"), expected);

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
