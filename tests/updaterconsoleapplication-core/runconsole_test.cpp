// The console run: what it prints while the update processor reports, the exit codes of run() and the
// process status (its low byte), and the handling of failures.
#include "consoledriverfixture.h"

using RunConsoleTest = ConsoleDriverTest;

namespace {

// A framework code as run() returns it: a negative 32-bit integer.
int asInt(unsigned code) {
    return static_cast<int>(code);
}

} // namespace

TEST_F(RunConsoleTest, ProgressAndResultLines) {
    struct Row {
        const char* script;
        int run; // run()'s result; the process status is its low byte
        const char* out;
    };
    const Row rows[] = {
        {"file=a.bin;percent=40;percent=50;file=b.bin;speed=900;result=0;finish=Retranslation_successful", 0,
         "Downloading started\n"
         "Downloading: a.bin, \tTotal downloading: 0%\n"
         "Downloading: b.bin, \tTotal downloading: 50%\n"
         "Total downloaded: 100%, Result: Retranslation_successful\n"},
        {"result=1;finish=All_files_are_up-to-date", 1,
         "Downloading started\nTotal downloaded: 100%, Result: All_files_are_up-to-date\n"},
        // The exit code is the last numeric result delivered; -3 when none arrived before the text.
        {"finish=Something_gone_wrong", -3,
         "Downloading started\nTotal downloaded: 100%, Result: Something_gone_wrong\n"},
        {"finish=Operation_cancelled;sleep=300;result=5", -3,
         "Downloading started\nTotal downloaded: 100%, Result: Operation_cancelled\n"},
        {"result=-5;finish=Bad_signature", -5,
         "Downloading started\nTotal downloaded: 100%, Result: Bad_signature\n"},
        // Report lines are not echoed without "tlshell".
        {"report=12:00:00 line;result=0;finish=Retranslation_successful", 0,
         "Downloading started\nTotal downloaded: 100%, Result: Retranslation_successful\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        setEnvironment(QStringLiteral("REPLIVO_FAKE_RUN"), QLatin1String(row.script));
        QFile::remove(recordFile());
        const ConsoleResult result = runUpdate();
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(runResult(), QString::number(row.run));
        EXPECT_EQ(result.status, row.run & 0xff);
        EXPECT_EQ(result.out.toStdString(), row.out);
        EXPECT_EQ(result.err.toStdString(), "");
    }
}

TEST_F(RunConsoleTest, SilentAndTlshellModes) {
    setEnvironment(
        QStringLiteral("REPLIVO_FAKE_RUN"),
        QStringLiteral("file=a.bin;report=first line;newversion=0;result=0;finish=Retranslation_successful"));
    const ConsoleResult silent = runUpdate({"-s"});
    EXPECT_EQ(silent.status, 0);
    EXPECT_EQ(silent.out.toStdString(), "");

    // With "tlshell": no start, progress or total lines; report lines echoed; the configuration date shown.
    const ConsoleResult tlshell = runUpdate({"-tlshell"});
    EXPECT_EQ(tlshell.status, 0);
    EXPECT_TRUE(tlshell.out.startsWith(QLatin1String("first line\nProduct configuration was updated at ")))
        << tlshell.out.toStdString();
    EXPECT_FALSE(tlshell.out.contains(QLatin1String("Downloading")));
    EXPECT_FALSE(tlshell.out.contains(QLatin1String("Total downloaded")));
    // The date is the local time of 0 seconds since 1970 in the short format of the locale.
    EXPECT_TRUE(tlshell.out.endsWith(QLatin1String("\n")));
    EXPECT_EQ(tlshell.out.count(QLatin1Char('\n')), 2);

    const ConsoleResult normal = runUpdate();
    EXPECT_TRUE(normal.out.contains(QLatin1String("\nProduct configuration was updated at ")));
}

// Mend: a run that ends while startLoading is still running (the quit used to be connected only after
// it returned, so the console waited for ever) and a startLoading that starts no run (no updateStarted())
// both end the console.
TEST_F(RunConsoleTest, RunsThatEndEarlyOrNeverStartDoNotHang) {
    setEnvironment(QStringLiteral("REPLIVO_FAKE_MODE"), QStringLiteral("inline"));
    setEnvironment(QStringLiteral("REPLIVO_FAKE_RUN"),
                   QStringLiteral("result=1;finish=All_files_are_up-to-date"));
    const ConsoleResult inlineRun = runUpdate();
    ASSERT_TRUE(inlineRun.finished);
    EXPECT_EQ(inlineRun.status, 1);
    EXPECT_EQ(runResult(), QStringLiteral("1"));
    EXPECT_EQ(inlineRun.out.toStdString(),
              "Downloading started\nTotal downloaded: 100%, Result: All_files_are_up-to-date\n");

    setEnvironment(QStringLiteral("REPLIVO_FAKE_RUN"),
                   QStringLiteral("sleep=300;result=0;finish=Retranslation_successful"));
    setEnvironment(QStringLiteral("REPLIVO_FAKE_MODE"), QStringLiteral("thread"));
    const ConsoleResult delayed = runUpdate();
    EXPECT_EQ(delayed.status, 0);

    setEnvironment(QStringLiteral("REPLIVO_FAKE_MODE"), QStringLiteral("nostart"));
    const ConsoleResult notStarted = runUpdate();
    ASSERT_TRUE(notStarted.finished);
    EXPECT_EQ(notStarted.status, 253);
    EXPECT_EQ(runResult(), QStringLiteral("-3"));
    EXPECT_EQ(notStarted.out.toStdString(), "Downloading started\n");
    EXPECT_EQ(notStarted.err.toStdString(), "");
}

TEST_F(RunConsoleTest, FailuresOfTheRun) {
    struct Row {
        const char* variable;
        const char* value;
        QStringList arguments;
        int run;
        const char* err;
    };
    const Row rows[] = {
        {"REPLIVO_FAKE_MODE", "throw", {}, -2, "Replivo error: Task start failed\n"},
        {"REPLIVO_FAKE_NO_AGREEMENTS", "1", {}, -2, "Replivo error: Can't access agreements\n"},
        // The processor cannot be built: the options' settings load fails and is printed, then run()
        // fails again to resolve it for the shutdown and returns that framework code.
        {"REPLIVO_FAKE_CTOR",
         "system",
         {},
         asInt(0x80000045),
         "Replivo error: Can't get ILocatorController\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        console.environment().remove(QStringLiteral("REPLIVO_FAKE_MODE"));
        console.environment().remove(QStringLiteral("REPLIVO_FAKE_NO_AGREEMENTS"));
        console.environment().remove(QStringLiteral("REPLIVO_FAKE_CTOR"));
        setEnvironment(QLatin1String(row.variable), QLatin1String(row.value));
        QFile::remove(recordFile());
        const ConsoleResult result = runUpdate(row.arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(runResult(), QString::number(row.run));
        EXPECT_EQ(result.status, row.run & 0xff);
        EXPECT_EQ(result.err.toStdString(), row.err);
    }
}

// After the help, run() builds the processor only to shut it down; a failure to build it gives its code.
TEST_F(RunConsoleTest, ShutdownResolveFailureGivesTheFrameworkCode) {
    setEnvironment(QStringLiteral("REPLIVO_FAKE_CTOR"), QStringLiteral("bad_alloc"));
    const ConsoleResult result = run({});
    EXPECT_EQ(runResult(), QString::number(asInt(0x80000041)));
    EXPECT_EQ(result.status, 0x41);
    EXPECT_TRUE(result.out.startsWith(QLatin1String("Replivo 4.1.0.474 console version\n")));
    EXPECT_EQ(result.err.toStdString(), "");
}

TEST_F(RunConsoleTest, MissingSettingsFile) {
    const ConsoleResult result = run({"-update", "-c=missing.ini"});
    EXPECT_EQ(result.status, 254);
    EXPECT_EQ(result.out.toStdString(), "");
    EXPECT_EQ(result.err.toStdString(), "Replivo error: Configuration file not found at missing.ini\n");
    EXPECT_EQ(record(), (QStringList{"construct", "shutdown", "run=-2"}));
}
