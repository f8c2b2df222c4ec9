// The update processor in a program folder of its own: construction and its failures, the tracer,
// the answers of the update task's Start, a second start and two stops during a run, and shutdown
// with a statistics flush that never completes and an agreements task that never reports. The test
// stand-ins take the place of single classes of the real modules where a test needs another answer.
#include "program_folder.h"
#include "test_stand_in_ids.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

using processor_test::linesStartingWith;
using processor_test::ProgramFolder;
using processor_test::RunResult;

QProcessEnvironment startAnswer(const char* answer) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PROC_TEST_START"), QString::fromUtf8(answer));
    return environment;
}

QStringList signalsOf(const RunResult& result) {
    return linesStartingWith(result.lines, QStringLiteral("signal "));
}

// The report's lines that are not dated engine lines: its frame and the run's result.
QStringList reportLines(const ProgramFolder& folder) {
    return QString::fromUtf8(folder.read(QStringLiteral("report.txt")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int countContaining(const QStringList& lines, const QString& text) {
    int count = 0;
    for (const QString& line : lines)
        count += line.contains(text) ? 1 : 0;
    return count;
}

const QString header = QStringLiteral("======== Report started at ");
const QString footer = QStringLiteral("======== Report finished at ");

TEST(UpdateProcessorConstruction, BuildsWithTheInstalledManifestAndShutsDown) {
    ProgramFolder folder;
    // Under a umask that lets the group write, the new Data folder (where the trust anchor lives) is
    // still writable by its owner only.
    const mode_t umask = ::umask(002);
    const RunResult result = folder.run({QStringLiteral("--query-tracer")});
    ::umask(umask);
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(QFileInfo(folder.path(QStringLiteral("Data"))).permissions() &
                  (QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(result.lines.value(0), QStringLiteral("constructed"));
    EXPECT_EQ(result.lines.value(1), QStringLiteral("tracer 0x0"));
    EXPECT_TRUE(result.lines.value(2).startsWith(QStringLiteral("shutdown ")));
    // The framework variables' folders exist, and the flush of the statistics was traced.
    EXPECT_TRUE(QFileInfo(folder.path(QStringLiteral("Data"))).isDir());
    const QString journal = QString::fromUtf8(folder.read(QStringLiteral("trace.log")));
    EXPECT_TRUE(journal.contains(QStringLiteral("\tRpvo\tflushed statisctics"))) << journal.toStdString();
    // The signature services were set up; without a test-root holder nothing more was loaded.
    EXPECT_TRUE(journal.contains(QStringLiteral("\tRpvo\tTVS roots container not found")))
        << journal.toStdString();
    // The installed rules reached the agreements manager.
    const QByteArray agreements = folder.read(QStringLiteral("Data/agreements.xml"));
    EXPECT_TRUE(agreements.contains("firstValue=\"7\" secondValue=\"3600\"")) << agreements.toStdString();
}

TEST(UpdateProcessorConstruction, FailuresEndItWithTheFailedStepsText) {
    struct Case {
        const char* name;
        std::function<void(const ProgramFolder&)> prepare;
        QStringList options;
        const char* text;
    };
    const Case cases[] = {
        {"no manifest",
         [](const ProgramFolder& f) { f.remove(QStringLiteral("config.osm")); },
         {},
         "ParseOSM: Can't create XmlStorage"},
        {"a module that is not there",
         [](const ProgramFolder& f) {
             f.prependComponents(
                 "<component module=\"not_there\" clsid=\"0x7e5a00ff\" name=\"test.Missing\"/>");
         },
         {},
         "ParseOSM error processing 'test.Missing' from module not_there"},
        {"no updater class",
         [](const ProgramFolder& f) { f.removeComponent("0x5f91964e"); },
         {},
         "Set defaults for updater failed: 0x8000004c"},
        {"no update task class",
         [](const ProgramFolder& f) { f.removeComponent("0xb69c1344"); },
         {},
         "Set defaults for updater task failed: 0x8000004c"},
        {"a file where the data folder goes",
         [](const ProgramFolder& f) { f.write(QStringLiteral("Data"), "x"); },
         {},
         "Creating data directory failed"},
        {"no rules",
         [](const ProgramFolder& f) { f.remove(QStringLiteral("rules.xml")); },
         {},
         "Error creating IIO"},
        {"rules that are not XML",
         [](const ProgramFolder& f) { f.write(QStringLiteral("rules.xml"), "<rules"); },
         {},
         "CreateXmlStorageFromIO"},
        {"no agreements manager class",
         [](const ProgramFolder& f) { f.removeComponent("0x363cdee0"); },
         {},
         "Error in AddClassConstructor (IAgreementsManagerConstruct)"},
        {"no update-events source",
         [](const ProgramFolder& f) {
             QByteArray manifest = f.read(QStringLiteral("config.osm"));
             manifest.replace("<interface iid=\"0xf0b820ec\"/>", "");
             f.write(QStringLiteral("config.osm"), manifest);
         },
         {},
         "Subscription to IUpdateEvents failed: 0x80000001"},
        {"a test-root holder without a revocation container to check it",
         [](const ProgramFolder& f) { f.write(QStringLiteral("tvs_test_roots.json"), "{}"); },
         {},
         "Can't create ITvsSignatureVerifier"},
        {"no agreements processor",
         [](const ProgramFolder&) {},
         {QStringLiteral("--no-agreements-processor")},
         "licensing_init::IAgreementsProcessor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        c.prepare(folder);
        const RunResult result = folder.run(c.options);
        EXPECT_EQ(result.exitCode, 1) << result.errors.toStdString();
        ASSERT_EQ(result.lines.size(), 1) << result.lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(result.lines[0].startsWith(QStringLiteral("failed: ")));
        EXPECT_TRUE(result.lines[0].contains(QString::fromUtf8(c.text))) << result.lines[0].toStdString();
    }
}

// The attributes of the first element of that name in an XML record file.
QDomNamedNodeMap recordOf(const QByteArray& file, const QString& element) {
    QDomDocument document;
    EXPECT_TRUE(document.setContent(file)) << file.toStdString();
    return document.elementsByTagName(element).item(0).attributes();
}

QString attribute(const QDomNamedNodeMap& attributes, const char* name) {
    return attributes.namedItem(QString::fromUtf8(name)).nodeValue();
}

TEST(UpdateProcessorConstruction, TheStandInsRecordWhatTheProcessorGaveThem) {
    ProgramFolder folder;
    folder.prependComponents(test_stand_ins::update_task_component);
    folder.write(QStringLiteral("rules.xml"), "<rules firstValue=\"12\" secondValue=\"99\"/>");
    const RunResult result = folder.run({QStringLiteral("--runs=1")}, startAnswer("1"));
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_TRUE(signalsOf(result).isEmpty());

    // The manager's settings from rules.xml, the first value always 7; the facts of the run's
    // registration; one send of the agreements (none had been sent before).
    const QByteArray agreements = folder.read(QStringLiteral("Data/agreements.xml"));
    const QDomNamedNodeMap manager = recordOf(agreements, QStringLiteral("manager"));
    EXPECT_EQ(attribute(manager, "firstValue"), QStringLiteral("7"));
    EXPECT_EQ(attribute(manager, "secondValue"), QStringLiteral("99"));
    QDomDocument document;
    ASSERT_TRUE(document.setContent(agreements));
    const QDomNodeList facts = document.elementsByTagName(QStringLiteral("fact"));
    ASSERT_EQ(facts.size(), 2);
    EXPECT_EQ(attribute(facts.item(0).attributes(), "name"), QStringLiteral("Eula"));
    EXPECT_EQ(attribute(facts.item(1).attributes(), "name"), QStringLiteral("Orv"));
    EXPECT_EQ(attribute(recordOf(agreements, QStringLiteral("task")), "runs"), QStringLiteral("1"));

    // The discovery settings of the forced registration, and the flush at shutdown.
    const QByteArray orv = folder.read(QStringLiteral("Data/orv.xml"));
    const QDomNamedNodeMap discovery = recordOf(orv, QStringLiteral("discoverySettings"));
    EXPECT_EQ(attribute(discovery, "productType"), QStringLiteral("98"));
    EXPECT_EQ(attribute(discovery, "productVersion"), QStringLiteral("4.1.0.474"));
    EXPECT_EQ(attribute(discovery, "flags"), QStringLiteral("0"));
    EXPECT_EQ(attribute(discovery, "endpoint"),
              QStringLiteral("https://discovery.replivo.invalid:443/global"));
    const QDomNamedNodeMap statistics = recordOf(orv, QStringLiteral("statistics"));
    EXPECT_EQ(attribute(statistics, "flushes"), QStringLiteral("1"));
    EXPECT_EQ(attribute(statistics, "names"), QStringLiteral("S,Z"));
    EXPECT_EQ(attribute(statistics, "value1"), QStringLiteral("1"));
    EXPECT_EQ(attribute(statistics, "value2"), QStringLiteral("0"));
}

TEST(UpdateProcessorTracer, TurnTraceDecidesWhetherAnythingReachesTheJournal) {
    ProgramFolder on;
    const RunResult traced = on.run({QStringLiteral("--query-tracer")});
    ASSERT_EQ(traced.lines.value(1), QStringLiteral("tracer 0x0"));
    const QStringList journal =
        QString::fromUtf8(on.read(QStringLiteral("trace.log"))).split(QLatin1Char('\n'));
    // Every line traced through the locator: time of day, then a tab, "0x", the thread id and a tab.
    const QRegularExpression traceLine(QStringLiteral("^\\[[0-9:.]+\\]\t0x[0-9a-f]+\t"));
    int lines = 0;
    for (const QString& line : journal)
        lines += traceLine.match(line).hasMatch() ? 1 : 0;
    EXPECT_GE(lines, 2) << journal.join(QLatin1Char('\n')).toStdString(); // the Orv set-up, the flush

    ProgramFolder off;
    const RunResult untraced = off.run({QStringLiteral("--query-tracer"), QStringLiteral("--trace=off")});
    EXPECT_EQ(untraced.lines.value(1), QStringLiteral("tracer 0x8000004a"));
    EXPECT_FALSE(off.read(QStringLiteral("trace.log")).contains("\t0x"));
}

TEST(UpdateProcessorStart, TheAnswerOfStartDecidesTheSignalsAndTheReport) {
    struct Case {
        const char* answer;
        QStringList signalLines;
        const char* threw;  // empty: nothing
        QStringList report; // in order: the frame and the result
    };
    const Case cases[] = {
        {"0x8000006a", {}, "", {header}},
        {"1", {}, "", {header}},
        {"0x80000046", {}, "startLoading threw: Task start failed: 0x80000046 (Invalid argument)", {header}},
        // A run that has ended before Start returned: the header still comes first.
        {"quick",
         {QStringLiteral("signal updateStarted"), processor_test::lastUpdateLine,
          QStringLiteral("signal updateFinishedWithError All_files_are_up-to-date"),
          QStringLiteral("signal updateFinished")},
         "",
         {header, QStringLiteral("All files are up-to-date"), footer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ProgramFolder folder;
        folder.prependComponents(test_stand_ins::update_task_component);
        const RunResult result = folder.run({QStringLiteral("--runs=1")}, startAnswer(c.answer));
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_EQ(signalsOf(result), c.signalLines);
        EXPECT_EQ(linesStartingWith(result.lines, QStringLiteral("startLoading threw")),
                  std::string(c.threw).empty() ? QStringList() : QStringList{QString::fromUtf8(c.threw)});
        const QStringList report = reportLines(folder);
        ASSERT_EQ(report.size(), c.report.size()) << report.join(QLatin1Char('\n')).toStdString();
        for (int i = 0; i < report.size(); ++i)
            EXPECT_TRUE(report[i].contains(c.report[i])) << report[i].toStdString();
        EXPECT_EQ(folder.read(QStringLiteral("stand_ins.log")).count("Start 42"), 1);
    }
}

TEST(UpdateProcessorStart, ASecondStartDuringARunChangesNothingAndTwoStopsEndItOnce) {
    ProgramFolder folder;
    folder.prependComponents(test_stand_ins::update_task_component);
    const RunResult result = folder.run(
        {QStringLiteral("--runs=1"), QStringLiteral("--second-start"), QStringLiteral("--stop-twice")},
        startAnswer("hold"));
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(signalsOf(result),
              (QStringList{QStringLiteral("signal updateStarted"), processor_test::lastUpdateLine,
                           QStringLiteral("signal updateFinishedWithError Operation_cancelled"),
                           QStringLiteral("signal updateFinished")}));
    const QByteArray calls = folder.read(QStringLiteral("stand_ins.log"));
    EXPECT_EQ(calls.count("Start 42"), 1) << calls.toStdString();
    EXPECT_EQ(calls.count("Stop"), 1) << calls.toStdString();
    EXPECT_EQ(calls.count("SetSettings"), 2) << calls.toStdString(); // construction and the first start
    const QStringList report = reportLines(folder);
    EXPECT_EQ(countContaining(report, header), 1);
    EXPECT_EQ(countContaining(report, QStringLiteral("Operation cancelled")), 1);
    EXPECT_EQ(countContaining(report, QStringLiteral("Operation_cancelled")), 0); // a text, not a key
    EXPECT_EQ(countContaining(report, footer), 1);
    EXPECT_TRUE(
        folder.read(QStringLiteral("trace.log")).contains("startLoading: an update run is under way"));
}

// With no run started, the engine's task has nothing to stop (it answers 0x8000006a): the stop is
// traced as failed and ends nothing, neither LastUpdate nor an end signal nor a report line.
TEST(UpdateProcessorStop, AStopWithoutARunEndsNothing) {
    ProgramFolder folder;
    const RunResult result = folder.run({QStringLiteral("--stop-without-run")});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(signalsOf(result), QStringList());
    const QByteArray trace = folder.read(QStringLiteral("trace.log"));
    EXPECT_TRUE(
        trace.contains("UpdateProcessor::runStopOperation() SystemException - Task stop failed: 0x8000006a"))
        << trace.toStdString();
    const QByteArray report = folder.read(QStringLiteral("report.txt"));
    EXPECT_FALSE(report.contains("Operation_cancelled")) << report.toStdString();
    EXPECT_FALSE(report.contains("======== Report finished at")) << report.toStdString();
}

TEST(UpdateProcessorShutdown, AFlushThatNeverCompletesIsGivenUpAfter7500Milliseconds) {
    ProgramFolder folder;
    folder.prependComponents(test_stand_ins::never_flushing_statistics_component);
    const RunResult result = folder.run({});
    ASSERT_EQ(result.lines.value(0), QStringLiteral("constructed"));
    const QString shutdown = result.lines.value(1);
    ASSERT_TRUE(shutdown.startsWith(QStringLiteral("shutdown "))) << shutdown.toStdString();
    EXPECT_GE(shutdown.mid(9).toInt(), 7500);
    EXPECT_TRUE(folder.read(QStringLiteral("stand_ins.log")).contains("Flush"));
    EXPECT_TRUE(folder.read(QStringLiteral("trace.log"))
                    .contains("\tRpvo\tfailed to flush statisctics:0x80000221 (Operation timeout)"));
}

// An agreements send whose task never reports is told to stop waiting: the shutdown takes the flush's
// 7500 ms (here a flush that never completes), not the send's 10000 ms on top of them.
TEST(UpdateProcessorShutdown, StaysWithinTheFlushBoundWithAnAgreementsTaskThatNeverReports) {
    ProgramFolder folder;
    folder.prependComponents(test_stand_ins::silent_agreements_task_component);
    folder.prependComponents(test_stand_ins::never_flushing_statistics_component);
    // The first run sends the agreements at once (no send is recorded yet); the run itself is refused.
    const RunResult result = folder.run({QStringLiteral("--runs=1")}, startAnswer("1"));
    ASSERT_EQ(result.lines.value(0), QStringLiteral("constructed"));
    EXPECT_TRUE(folder.read(QStringLiteral("stand_ins.log")).contains("AgreementsStart 0"));
    const QStringList shutdown = linesStartingWith(result.lines, QStringLiteral("shutdown "));
    ASSERT_EQ(shutdown.size(), 1) << result.lines.join(QLatin1Char('\n')).toStdString();
    const int milliseconds = shutdown.front().mid(9).toInt();
    EXPECT_GE(milliseconds, 7500);
    EXPECT_LT(milliseconds, 10000);
    // The send ended as after a time-out, with the untouched result, before the locator was shut down.
    const QByteArray trace = folder.read(QStringLiteral("trace.log"));
    EXPECT_TRUE(trace.contains("Task stopped with result code 0x80000221"));
    EXPECT_TRUE(trace.contains("\tRpvo\tfailed to flush statisctics:0x80000221 (Operation timeout)"));
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
}

} // namespace
