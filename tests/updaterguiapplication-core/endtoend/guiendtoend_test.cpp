// The windowed edition end to end: the end-to-end driver (driver/installeddriver.cpp) in a copy of the
// program folder that `cmake --install` laid out, calling the installed library's `run` with a HOME and
// a TMPDIR of its own. The first start shows the EULA and Orv dialogs, answered by clicks; a mirror of a
// generated folder source runs to the green result line; Exit; `run` returns 0; the agreements record,
// "updater.ini" and the mirror hold what they should; a second start shows no dialog.
#include "../agreementslocator.h"
#include "../programfolder.h"
#include "../screenshot.h"

#include "sample_source.h"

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

TEST(GuiEndToEnd, FirstStartAgreementsAMirrorAndASecondStartWithoutDialogs) {
    ProgramFolder folder(GUI_INSTALLED_DRIVER);
    folder.copyFolder(GUI_PROGRAM_DIR);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    for (const char* name : {"home", "tmp"})
        QDir(outside.path()).mkpath(name);
    folder.setVariable("HOME", outside.filePath("home"));
    folder.setVariable("TMPDIR", outside.filePath("tmp"));
    const QString source = outside.filePath("source");
    const QString mirror = outside.filePath("mirror");
    const std::vector<sample_source::FileSpec> files = sample_source::Plan({"QGS"}, 5, 100, 30000, 17);
    std::string error;
    ASSERT_TRUE(sample_source::Write(source.toStdString(), "index/u0607g.xml", files, 17, &error)) << error;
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

    folder.setVariable("REPLIVO_WINDOW_SCREENSHOT", screenshotPath("main_window_end_to_end"));
    const ProgramFolder::Run first = folder.run(QString());
    const QString output = first.lines.join('\n');
    ASSERT_EQ(first.exitStatus, QProcess::NormalExit) << qPrintable(output);
    EXPECT_EQ(first.exitCode, 0) << qPrintable(output); // what `run` returned
    EXPECT_GE(first.indexOf("eula dialog"), 0) << qPrintable(output);
    EXPECT_GT(first.indexOf("orv dialog"), first.indexOf("eula dialog"));
    EXPECT_GE(first.indexOf("downloading mode"), 0) << qPrintable(output);
    EXPECT_EQ(first.value("result"), "Retranslation successful") << qPrintable(output);
    EXPECT_EQ(first.value("result colour"), "green");
    EXPECT_EQ(first.indexOf("timed out"), -1);
    EXPECT_FALSE(QImage(screenshotPath("main_window_end_to_end")).isNull());

    // The EULA and privacy policy accepted, the Orv consent declined and recorded.
    const AgreementsState state = AgreementsLocator(folder.filePath("Data")).state();
    EXPECT_TRUE(state.eula && state.privacyPolicy && state.orvWasSet);
    EXPECT_FALSE(state.orv);
    EXPECT_NE(state.eulaAcceptanceTime, 0u);
    {
        QSettings saved(folder.filePath("updater.ini"), QSettings::IniFormat);
        EXPECT_EQ(saved.value("AgreementSettings/AgreedWithOrv").toString(), "false");
        EXPECT_EQ(saved.value("AdditionalSettings/ReturnCodeDesc").toString(), "Retranslation_successful");
        EXPECT_TRUE(saved.value("ShedulerSettings/LastUpdate").toDateTime().isValid());
    }
    QStringList expected{"index/u0607g.xml"};
    for (const auto& file : files)
        expected << QString::fromStdString(file.path);
    expected.sort();
    EXPECT_EQ(filesBelow(mirror + "/Updates"), expected);

    folder.setVariable("REPLIVO_WINDOW_SCREENSHOT", QString());
    const ProgramFolder::Run second = folder.run(QString());
    EXPECT_EQ(second.exitCode, 0) << qPrintable(second.lines.join('\n'));
    EXPECT_EQ(second.indexOf("eula dialog"), -1);
    EXPECT_EQ(second.indexOf("orv dialog"), -1);
    EXPECT_EQ(second.value("previous result"), "Retranslation successful");
    EXPECT_EQ(second.value("result"), "All files are up-to-date") << qPrintable(second.lines.join('\n'));
}

} // namespace
