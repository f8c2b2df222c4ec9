// The Qt message handler that the entry installs first: critical and fatal messages on standard output,
// the rest dropped, a fatal one aborting the process.
#include "programfolder.h"

#include <gtest/gtest.h>

namespace {

TEST(QtMessageHandler, WritesCriticalAndFatalMessagesAndAbortsOnTheFatalOne) {
    ProgramFolder folder;
    const ProgramFolder::Run run = folder.run("messages");
    const QString output = run.lines.join('\n');
    const int critical = run.indexOf("Critical: critical line");
    EXPECT_GE(critical, 0) << qPrintable(output);
    EXPECT_GT(run.indexOf("Fatal: fatal line"), critical) << qPrintable(output);
    for (const char* dropped : {"debug line", "info line", "warning line"})
        EXPECT_FALSE(output.contains(dropped)) << dropped;
    EXPECT_EQ(run.exitStatus, QProcess::CrashExit);
    EXPECT_FALSE(run.lines.contains("application destroyed"));
}

} // namespace
