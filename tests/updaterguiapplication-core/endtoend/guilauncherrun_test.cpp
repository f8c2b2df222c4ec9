// The launcher replivo-gui of the installed program folder as a child process, with a HOME and a TMPDIR
// of the case's own: while an instance runs with its window in the tray, a start through the launcher
// ends at once with 0 and brings the window back; a killed instance leaves nothing that stops the next
// start from running, and a start during that one ends at once; a missing "license.txt" shows its box.
// The instances are the end-to-end driver (driver/installeddriver.cpp) acting as a person who hides the
// window (driver/runactor.h); the box is answered by the same actor preloaded into the launcher.
#include "../programfolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LauncherRun : public ::testing::Test {
protected:
    LauncherRun()
        : folder(GUI_INSTALLED_DRIVER) {
        folder.copyFolder(GUI_PROGRAM_DIR);
        EXPECT_TRUE(outside.isValid());
        for (const char* name : {"home", "tmp"})
            QDir(outside.path()).mkpath(name);
        folder.setVariable("HOME", outside.filePath("home"));
        folder.setVariable("TMPDIR", outside.filePath("tmp"));
    }

    // A start through the launcher that ends at once.
    void expectLauncherEndsAtOnce() {
        const std::unique_ptr<QProcess> launcher = folder.start(QString(), QString(), "replivo-gui");
        ASSERT_TRUE(launcher->waitForFinished(30000));
        EXPECT_EQ(launcher->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launcher->exitCode(), 0) << launcher->readAllStandardError().constData();
    }

    QTemporaryDir outside;
    ProgramFolder folder;
};

TEST_F(LauncherRun, ARunningInstanceInTheTrayComesBackAndAKilledOneStopsNoNextStart) {
    folder.setVariable("REPLIVO_ACTOR", "tray-forever");
    const std::unique_ptr<QProcess> first = folder.start(QString());
    QStringList seen;
    ASSERT_TRUE(ProgramFolder::waitForLine(*first, "in tray", seen)) << qPrintable(seen.join('\n'));
    EXPECT_TRUE(seen.contains("eula dialog")); // a fresh installation
    seen.clear();
    expectLauncherEndsAtOnce();
    EXPECT_TRUE(ProgramFolder::waitForLine(*first, "window back", seen)) << qPrintable(seen.join('\n'));
    first->kill(); // SIGKILL: the instance leaves its shared segment behind
    ASSERT_TRUE(first->waitForFinished(30000));

    folder.setVariable("REPLIVO_ACTOR", "tray");
    const std::unique_ptr<QProcess> next = folder.start(QString());
    seen.clear();
    ASSERT_TRUE(ProgramFolder::waitForLine(*next, "in tray", seen))
        << qPrintable(seen.join('\n') + next->readAllStandardError());
    EXPECT_FALSE(seen.contains("eula dialog")); // the answers of the first start were recorded
    expectLauncherEndsAtOnce();
    const ProgramFolder::Run run = ProgramFolder::finish(*next, seen);
    EXPECT_TRUE(run.lines.contains("window back")) << qPrintable(run.lines.join('\n'));
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(LauncherRun, AMissingEulaTextShowsItsBox) {
    ASSERT_TRUE(QFile::remove(folder.filePath("license.txt")));
    folder.setVariable("LD_PRELOAD", GUI_ACTOR_PRELOAD);
    // The sanitizer build's runtime would refuse a preloaded library ahead of it.
    folder.setVariable("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    const ProgramFolder::Run run = ProgramFolder::finish(*folder.start(QString(), QString(), "replivo-gui"));
    EXPECT_EQ(run.value("box informative"),
              "EULA and Privacy Policy file not found in application directory in file license.txt")
        << qPrintable(run.lines.join('\n'));
    EXPECT_EQ(run.indexOf("eula dialog"), -1);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
}

} // namespace
