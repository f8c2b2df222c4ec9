// One windowed instance per user: a second start asks the running instance to show itself and creates
// no Qt application; a start after an instance was killed (its segment left behind) takes the segment
// over and runs.
#include "programfolder.h"

#include <gtest/gtest.h>

namespace {

TEST(GuiEntry, SecondStartCreatesNoApplicationAndAsksTheFirstToShowItself) {
    ProgramFolder folder;
    auto first = folder.start("wait");
    QStringList firstLines;
    ASSERT_TRUE(ProgramFolder::waitForLine(*first, "running", firstLines));
    EXPECT_TRUE(firstLines.contains("segment byte: 0"));

    const ProgramFolder::Run second = folder.run("quit");
    EXPECT_EQ(second.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_FALSE(second.lines.contains("application created")) << qPrintable(second.lines.join('\n'));

    // The first one's poll finds the byte set, resets it and (in this scenario) ends.
    EXPECT_TRUE(ProgramFolder::waitForLine(*first, "restore", firstLines));
    const ProgramFolder::Run firstRun = ProgramFolder::finish(*first, firstLines);
    EXPECT_EQ(firstRun.exitCode, 0);
    EXPECT_EQ(firstRun.lines.last(), "application destroyed");

    // With the first instance ended in order, the next start runs.
    const ProgramFolder::Run third = folder.run("quit");
    EXPECT_TRUE(third.lines.contains("run")) << qPrintable(third.lines.join('\n'));
}

TEST(GuiEntry, StartAfterAKilledInstanceTakesItsSegmentOverAndRuns) {
    ProgramFolder folder;
    auto first = folder.start("hold");
    QStringList firstLines;
    ASSERT_TRUE(ProgramFolder::waitForLine(*first, "running", firstLines));
    // A second start sets the byte, which nobody resets: the instance does not poll in this scenario.
    const ProgramFolder::Run second = folder.run("quit");
    EXPECT_FALSE(second.lines.contains("application created"));

    first->kill(); // SIGKILL: the segment stays behind with the byte set
    ASSERT_TRUE(first->waitForFinished(30000));

    const ProgramFolder::Run next = folder.run("quit");
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_TRUE(next.lines.contains("application created")) << qPrintable(next.lines.join('\n'));
    EXPECT_TRUE(next.lines.contains("segment byte: 0")) << qPrintable(next.lines.join('\n'));
    EXPECT_TRUE(next.lines.contains("run"));
}

} // namespace
