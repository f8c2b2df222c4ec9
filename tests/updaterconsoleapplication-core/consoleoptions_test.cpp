// The console's options: what the command line makes of the request and of the settings the run uses,
// the help, and the journal's start line.
#include "consoledriverfixture.h"

#include <QFileInfo>

namespace {

// An entry reads index|components|filters|type|weight, as the driver's processor records it. This
// one has no filters, type 0 and weight 1; the target entry below has an empty index, type 2 and
// weight 1.
const QString standardEntry = QStringLiteral("entry index/u1901g.xml|Updater;TVSCRL;TRPC||0|1");
const QString targetEntry = QStringLiteral("entry |||2|1");

} // namespace

using ConsoleOptionsTest = ConsoleDriverTest;

// Options of the request: which entries the update processor receives.
TEST_F(ConsoleOptionsTest, RequestOptionsShapeTheDownloadRequest) {
    // Each expected entry must be among those recorded and each absent one must not; an entry that
    // stands in neither list is tolerated, so a row names only what it is about.
    struct Row {
        QStringList arguments;
        QStringList expected;
        QStringList absent;
    };
    // The comma list "a,b" of the command line arrives as "a;b". Each tree option adds an entry
    // under its own index, so two of them give two entries side by side.
    const QString tree0 = QStringLiteral("entry updaters/updater.xml|a;b||1|20");
    const QString tree1 = QStringLiteral("entry index/u0607g.xml|a;b||1|20");
    const QString tree2 = QStringLiteral("entry index/u1313g.xml|a;b||1|20");
    const QString plain = QStringLiteral("entry index/u1313g.xml|HLE;HLEUI;AVS||1|25");
    const QString aes = QStringLiteral("entry index/u1313g.xml|HLE;HLEAES;AVS||1|25");
    const Row rows[] = {
        {{}, {standardEntry, targetEntry}, {}},
        {{QStringLiteral("-compid=a,b"), QStringLiteral("-r_0607"), QStringLiteral("-r_1313")},
         {tree1, tree2, targetEntry},
         {standardEntry, tree0}},
        {{QStringLiteral("-compid"), QStringLiteral("a,b"), QStringLiteral("-r_updater")},
         {tree0},
         {standardEntry}},
        // "compid" without a tree option, and "aes256" without "applst", change nothing.
        {{QStringLiteral("-compid=a,b")}, {standardEntry}, {tree0, tree1, tree2}},
        {{QStringLiteral("-aes256")}, {standardEntry}, {}},
        {{QStringLiteral("-applst=HLE11")}, {plain}, {standardEntry, aes}},
        {{QStringLiteral("-applst=HLE11"), QStringLiteral("-aes256")}, {aes}, {standardEntry, plain}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        // The record file is only ever appended to, so without this removal an entry of the
        // previous row could satisfy or break this one.
        QFile::remove(recordFile());
        const ConsoleResult result = runUpdate(row.arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.err.toStdString(), "");
        const QStringList entries = recorded(QStringLiteral("entry "));
        for (const QString& entry : row.expected)
            EXPECT_TRUE(entries.contains(entry)) << entry.toStdString() << "\n"
                                                 << entries.join(QLatin1Char('\n')).toStdString();
        for (const QString& entry : row.absent)
            EXPECT_FALSE(entries.contains(entry)) << entry.toStdString();
    }
}

// Options that name settings override the loaded values for the run (the file says TurnTrace false,
// CreateCrashDumpFile true, SaveReportsToFile true) and are not written back.
TEST_F(ConsoleOptionsTest, SettingOptionsOverrideTheLoadedValues) {
    // The expected strings are whole lines of the record, which the processor writes from the
    // model when the download starts, and so after the command line was applied.
    struct Row {
        QStringList arguments;
        QByteArray settings; // added to cfg.ini
        QStringList expected;
    };
    // The flags override in both directions: with none given, the first row expects
    // CreateCrashDumpFile and SaveReportsToFile to be false although the file says true. A value
    // given as a separate argument is taken whole, so "-s3cret=" is the password and not another
    // option, in spite of its dash and equals sign.
    const Row rows[] = {
        {{},
         {},
         {"TurnTrace=false", "CreateCrashDumpFile=false", "SaveReportsToFile=false", "UseProxyServer=false",
          "UserNameProxyServer=", "PasswordProxyServer="}},
        {{QStringLiteral("-t"), QStringLiteral("-d"), QStringLiteral("-r")},
         {},
         {"TurnTrace=true", "CreateCrashDumpFile=true", "SaveReportsToFile=true"}},
        {{QStringLiteral("-trace"), QStringLiteral("-dump"), QStringLiteral("-report")},
         {},
         {"TurnTrace=true", "CreateCrashDumpFile=true", "SaveReportsToFile=true"}},
        // With "tlshell" the trace setting keeps its loaded value, whatever "trace" says.
        {{QStringLiteral("-tlshell")}, "[AdditionalSettings]\nTurnTrace=true\n", {"TurnTrace=true"}},
        {{QStringLiteral("-tlshell"), QStringLiteral("-t")}, {}, {"TurnTrace=false"}},
        {{QStringLiteral("-proxy_login=bob"), QStringLiteral("-proxy_password"), QStringLiteral("-s3cret=")},
         {},
         {"UseProxyServer=true", "UseAuthenticationProxyServer=true", "UseSpecifiedProxyServerSettings=true",
          "UserNameProxyServer=bob", "PasswordProxyServer=-s3cret="}},
        // One of the two alone changes nothing.
        {{QStringLiteral("-proxy_login=bob")},
         {},
         {"UseProxyServer=false", "UseAuthenticationProxyServer=false", "UserNameProxyServer="}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        // The file is written afresh for each row, because a run saves into it and the text added
        // for one row must not reach the next.
        ConsoleProgram::write(console.work(), QStringLiteral("cfg.ini"),
                              readText(QStringLiteral(REPLIVO_DATA_DIR "/updater.ini")).toUtf8() + "\n" +
                                  row.settings);
        // This snapshot is taken before the run, so that comparing the whole map afterwards shows
        // an override such as "-t" that leaked into the file.
        QMap<QString, QString> before = settingsOf(settingsFile());
        QFile::remove(recordFile());
        const ConsoleResult result = runUpdate(row.arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        // The list is searched for equal elements, not for parts of them: "UserNameProxyServer="
        // matches only when the name is empty, and would not match "UserNameProxyServer=bob".
        const QStringList lines = record();
        for (const QString& line : row.expected)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        // Only the Orv answer of the agreement group is saved.
        before.insert(QStringLiteral("AgreementSettings/AgreedWithOrv"), QStringLiteral("false"));
        EXPECT_EQ(settingsOf(settingsFile()), before);
    }
}

// The rows mix short and long names with both ways to give a value, "-c cfg.ini" and "-o=cfg.ini".
// The three acceptance flags are added to each so that the download can start.
TEST_F(ConsoleOptionsTest, FlagsAndValueFormsAreAccepted) {
    for (const QStringList& arguments : {QStringList{"-u", "-c", "cfg.ini"}, QStringList{"-u", "-o=cfg.ini"},
                                         QStringList{"-update", "-configuration", "cfg.ini"}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const ConsoleResult result =
            run(arguments + QStringList{"-accepteula", "-acceptprivacypolicy", "-acceptorv"});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        // Matching from the start of the output also proves that nothing, such as the help, is
        // printed before this line.
        EXPECT_TRUE(result.out.startsWith(QLatin1String("Downloading started\n")));
    }
}

// The "configuration" value is taken as typed, relative to the working folder.
TEST_F(ConsoleOptionsTest, ConfigurationNameIsRelativeToTheWorkingFolder) {
    const ConsoleResult result = run({"-update", "-c=sub/c.ini"});
    // The exit status keeps only the low byte of run()'s result, so -2 is seen as 256 - 2 = 254.
    EXPECT_EQ(result.status, 254);
    EXPECT_EQ(result.err.toStdString(), "Replivo error: Configuration file not found at sub/c.ini\n");
}

TEST_F(ConsoleOptionsTest, HelpListsTheThirteenOptionsAndEndsWithMinusOne) {
    const ConsoleResult result = run({"-update", "-help", "-c=cfg.ini"});
    ASSERT_TRUE(result.finished);
    // The result -1 is seen as 255. The help wins here although "-update" and a settings file are
    // given as well.
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.err.toStdString(), "");
    // Blank lines are dropped before counting, so the 15 lines are the version, the usage and one
    // line for each of the 13 options.
    const QStringList lines = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 15) << result.out.toStdString();
    EXPECT_EQ(lines[0].toStdString(), "Replivo 4.1.0.474 console version");
    EXPECT_EQ(lines[1].toStdString(), "Usage: replivo-console [<key>[=<value] [<key>...]]");
    const char* forms[] = {"-u, -update",
                           "-c, -o, -configuration=<value>",
                           "-t, -trace",
                           "-d, -dump",
                           "-s, -silent",
                           "-r, -report",
                           "-accepteula",
                           "-acceptprivacypolicy",
                           "-acceptorv",
                           "-declineorv",
                           "-proxy_login=<value>",
                           "-proxy_password=<value>",
                           "-h, -help"};
    // Index i + 2 steps over the version and usage lines. Trimming leaves the indentation free,
    // but the order of the options is fixed.
    for (int i = 0; i < 13; ++i)
        EXPECT_TRUE(lines[i + 2].trimmed().startsWith(QLatin1String(forms[i]))) << lines[i + 2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(QLatin1String("Perform update")));
    EXPECT_TRUE(lines[14].endsWith(QLatin1String("Print this help.")));
    // The option "tlshell" is accepted on the command line, as the settings test shows, yet the
    // help must not mention it.
    EXPECT_FALSE(result.out.contains(QLatin1String("tlshell")));
    // The process ended inside the parse: the processor was never built or shut down.
    EXPECT_TRUE(record().isEmpty());
}

// Without "update", or with both Orv options, the help is printed and nothing runs.
TEST_F(ConsoleOptionsTest, NothingToDoPrintsTheHelp) {
    for (const QStringList& arguments : {QStringList{}, QStringList{"-c=cfg.ini"},
                                         QStringList{"-update", "-acceptorv", "-declineorv", "-c=cfg.ini"}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // The whole record is compared below, so lines left by the previous row would make this
        // one fail.
        QFile::remove(recordFile());
        const ConsoleResult result = run(arguments);
        // Help printed for want of work counts as success with status 0, while help asked for with
        // "-help" ends with 255.
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.out.startsWith(QLatin1String("Replivo 4.1.0.474 console version\n")));
        EXPECT_EQ(result.err.toStdString(), "");
        // run() still builds the processor to shut it down; no run starts.
        EXPECT_EQ(record(), (QStringList{"construct", "shutdown", "run=0"}));
    }
}

// Without "configuration" the settings file is "updater.ini" of the program folder; without that file
// the name is empty.
TEST_F(ConsoleOptionsTest, DefaultSettingsFileIsThatOfTheProgramFolder) {
    // Status 0 shows that the file of the program folder was found, since a missing one gives 254;
    // the same call is then repeated with the file removed.
    EXPECT_EQ(run({}).status, 0);
    QFile::remove(QDir(console.programFolder()).filePath(QStringLiteral("updater.ini")));
    const ConsoleResult result = run({});
    EXPECT_EQ(result.status, 254);
    // The help is expected on standard output even though the settings file is missing, and the
    // error goes to standard error with nothing after "at ".
    EXPECT_TRUE(result.out.startsWith(QLatin1String("Replivo 4.1.0.474")));
    EXPECT_EQ(result.err.toStdString(), "Replivo error: Configuration file not found at \n");
}

TEST_F(ConsoleOptionsTest, ParseErrorsEndTheRunWithMinusTwo) {
    struct Row {
        QStringList arguments;
        const char* error;
    };
    // The message names the option without its value, so "-bogus=secret" is reported as "-bogus"
    // and the value is not echoed. Short names cannot be joined: "-ud" is one unknown argument,
    // not "-u" and "-d".
    const Row rows[] = {
        {{"-update", "-bogus"}, "Replivo error: Unknown argument: -bogus\n"},
        {{"-update", "-bogus=secret"}, "Replivo error: Unknown argument: -bogus\n"},
        {{"stray"}, "Replivo error: Unknown argument: stray\n"},
        {{"-update=yes"}, "Replivo error: Argument takes no value: -update\n"},
        {{"-update", "-c"}, "Replivo error: Argument needs a value: -c\n"},
        {{"-ud"}, "Replivo error: Unknown argument: -ud\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        const ConsoleResult result = run(row.arguments);
        EXPECT_EQ(result.status, 254);
        // A parse error prints no help, in contrast to a command line that parses but asks for
        // nothing.
        EXPECT_EQ(result.out.toStdString(), "");
        EXPECT_EQ(result.err.toStdString(), row.error);
    }
}

// The journal's start line shows every argument as typed, the proxy password masked in both forms, and
// the password appears nowhere in what the run leaves behind.
TEST_F(ConsoleOptionsTest, StartLineMasksTheProxyPassword) {
    // The local variable hides the fixture's member of the same name, even within its own
    // initializer, so the member needs "this->".
    const QString program = QDir(console.programFolder()).filePath(QLatin1String(this->program));
    for (const QStringList& password :
         {QStringList{"-proxy_password=s3cret"}, QStringList{"-proxy_password", "s3cret"}}) {
        SCOPED_TRACE(password.join(QLatin1Char(' ')).toStdString());
        // Both rows write to the same journal, so the first row's start line has to go before the
        // second is checked.
        QFile::remove(QDir(console.work()).filePath(QStringLiteral("trace.log")));
        // The option "-t" turns the journal on, without which there would be no start line to look
        // at.
        const ConsoleResult result = runUpdate(QStringList{"-t", "-proxy_login", "bob"} + password);
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        // The mask has eight asterisks for a password of six characters, so it does not show the
        // length. In the joined form the name and equals sign stay; in the separate form the whole
        // next argument is replaced.
        const QString masked = password.size() == 1 ? QStringLiteral("-proxy_password=********")
                                                    : QStringLiteral("-proxy_password ********");
        // The arguments appear in the order given: first those that runUpdate adds, then the
        // test's own.
        const QString expected =
            QStringLiteral("\trp\tRunning TRP with parameters: '") + program +
            QStringLiteral(" -update -accepteula -acceptprivacypolicy -declineorv -c=cfg.ini "
                           "-t -proxy_login bob ") +
            masked + QStringLiteral("' ...\n");
        EXPECT_TRUE(journal().contains(expected)) << journal().toStdString();
        // The password is looked for by itself, in the journal, both outputs and both settings
        // files, so a leak outside the start line is found too.
        EXPECT_FALSE(journal().contains(QLatin1String("s3cret")));
        EXPECT_FALSE(result.out.contains(QLatin1String("s3cret")));
        EXPECT_FALSE(result.err.contains(QLatin1String("s3cret")));
        EXPECT_FALSE(readText(settingsFile()).contains(QLatin1String("s3cret")));
        EXPECT_FALSE(readText(QDir(console.home()).filePath(QStringLiteral(".trp/updater_s.ini")))
                         .contains(QLatin1String("s3cret")));
    }
}

// With the journal on, each request entry is noted; without it, nothing is written.
TEST_F(ConsoleOptionsTest, DownloadInfoLinesGoToTheJournal) {
    // Without request options the run has the two default entries, so the lines below show the
    // same values as standardEntry and targetEntry.
    runUpdate({"-t"});
    EXPECT_TRUE(journal().contains(QLatin1String(
        "\trp\tDownload info: index:[index/u1901g.xml] components:[Updater;TVSCRL;TRPC] filters:[] type:[0] "
        "weight:[1]\n")))
        << journal().toStdString();
    EXPECT_TRUE(journal().contains(
        QLatin1String("\trp\tDownload info: index:[] components:[] filters:[] type:[2] weight:[1]\n")));
    // The first run's lines would otherwise still be there, and the check for an empty journal
    // could not pass.
    QFile::remove(QDir(console.work()).filePath(QStringLiteral("trace.log")));
    runUpdate();
    EXPECT_EQ(journal().toStdString(), "");
}
