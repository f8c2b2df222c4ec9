// The windowed edition end to end: the end-to-end driver (driver/installeddriver.cpp) in a copy of the
// program folder that `cmake --install` laid out, calling the installed library's `run` with a HOME and
// a TMPDIR of its own. The first start shows the EULA and Orv dialogs, answered by clicks; a mirror of a
// generated folder source runs to the green result line; Exit; `run` returns 0; the agreements record,
// "updater.ini" and the mirror hold what they should; a second start shows no dialog.
#include "../agreementslocator.h"
#include "../foldermirror.h"
#include "../programfolder.h"
#include "../screenshot.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(GuiEndToEnd, FirstStartAgreementsAMirrorAndASecondStartWithoutDialogs) {
    ProgramFolder folder(GUI_INSTALLED_DRIVER);
    folder.copyFolder(GUI_PROGRAM_DIR);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    for (const char* name : {"home", "tmp"})
        QDir(outside.path()).mkpath(name);
    folder.setVariable("HOME", outside.filePath("home"));
    folder.setVariable("TMPDIR", outside.filePath("tmp"));
    const FolderMirror source(folder, 17);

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
    EXPECT_EQ(source.mirrored(), source.published());

    folder.setVariable("REPLIVO_WINDOW_SCREENSHOT", QString());
    const ProgramFolder::Run second = folder.run(QString());
    EXPECT_EQ(second.exitCode, 0) << qPrintable(second.lines.join('\n'));
    EXPECT_EQ(second.indexOf("eula dialog"), -1);
    EXPECT_EQ(second.indexOf("orv dialog"), -1);
    EXPECT_EQ(second.value("previous result"), "Retranslation successful");
    EXPECT_EQ(second.value("result"), "All files are up-to-date") << qPrintable(second.lines.join('\n'));
}

} // namespace
