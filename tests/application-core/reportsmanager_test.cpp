// The reports manager: its loggers, the report settings it follows, the report-file fallback, the
// lock around concurrent writers and what it does with files that cannot be opened.
#include "common/argumentexception.h"
#include "fakeclock.h"
#include "reports/filelogger.h"
#include "reports/reportsmanager.h"
#include "reports/rotatorfileloger.h"
#include "settings/reportsettings.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace {

// Runs a reports manager against real files in a temporary folder, with a clock stopped at
// 05.06.2026 14:00:00.123 so that written timestamps can be compared exactly. A test changes a
// setting or calls the manager, then reads the loggers' state, the files or a signal spy. The
// manager holds pointers to the settings and loggers, so it is declared last: built after them and
// destroyed before them. SetUp turns report saving on once the manager exists, because the manager
// takes settings from their change signals.
class ReportsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tracePath = dir.filePath("trace.log");
        reportPath = dir.filePath("report.txt");
        traceLog.setClock(&clock);
        reportLog.setClock(&clock);
        manager.setTraceFileName(tracePath);
        manager.setReportFileName(reportPath);
        settings.SaveReportsToFile()->setValue(true);
    }

    QTemporaryDir dir;
    QString tracePath;
    QString reportPath;
    FakeClock clock{QDateTime(QDate(2026, 6, 5), QTime(14, 0, 0, 123))};
    ReportSettings settings;
    FileLogger traceLog;
    RotatorFileLoger reportLog;
    ReportsManager manager{&settings, &traceLog, &reportLog};
};

TEST_F(ReportsManagerTest, ChecksItsArguments) {
    // The report log has to be of the rotating kind: a plain FileLogger is refused like a null
    // pointer, with the same argument name as text.
    FileLogger notARotator;
    struct Case {
        ReportSettings* settings;
        IFileLogger* traceLog;
        IFileLogger* reportLog;
        const char* text;
    } cases[] = {
        {nullptr, &traceLog, &reportLog, "settings"},
        {&settings, nullptr, &reportLog, "traceLog"},
        {&settings, &traceLog, nullptr, "reportLog"},
        {&settings, &traceLog, &notARotator, "reportLog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReportsManager rejected(c.settings, c.traceLog, c.reportLog);
            ADD_FAILURE() << "no exception";
        } catch (const ArgumentException& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

// The size setting is text in kilobytes and the logger's limit is in bytes: "4" gives 4 * 1024 =
// 4096, and text that is empty, negative or not a number gives 0. The largest value that fits is
// 2^53 - 1, which gives 2^63 - 1024 bytes. One more would be 2^63, beyond qint64, so the limit
// becomes the qint64 maximum.
TEST_F(ReportsManagerTest, FollowsTheReportSettingsFromTheirChanges) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool()> holds;
    } cases[] = {
        {"save reports off", [&] { settings.SaveReportsToFile()->setValue(false); },
         [&] { return !reportLog.enabled(); }},
        {"no change", [&] { settings.NoChangeLogFile()->setValue(true); },
         [&] { return reportLog.noChange(); }},
        {"days", [&] { settings.NumDayLifeLOgFileValue()->setValue(7); },
         [&] { return reportLog.maxAgeDays() == 7; }},
        {"size trim", [&] { settings.DeleteIfSize()->setValue(true); },
         [&] { return reportLog.deleteIfSize(); }},
        {"age trim", [&] { settings.DeleteIfNumDay()->setValue(true); },
         [&] { return reportLog.deleteIfNumDay(); }},
        {"size in kilobytes", [&] { settings.SizeLogFileValue()->setValue(QString("4")); },
         [&] { return reportLog.sizeLimit() == 4096; }},
        {"size not a number", [&] { settings.SizeLogFileValue()->setValue(QString("4k")); },
         [&] { return reportLog.sizeLimit() == 0; }},
        {"size negative", [&] { settings.SizeLogFileValue()->setValue(QString("-4")); },
         [&] { return reportLog.sizeLimit() == 0; }},
        {"size empty", [&] { settings.SizeLogFileValue()->setValue(QString()); },
         [&] { return reportLog.sizeLimit() == 0; }},
        {"largest size", [&] { settings.SizeLogFileValue()->setValue(QString("9007199254740991")); },
         [&] { return reportLog.sizeLimit() == qint64(9007199254740991) << 10; }},
        {"size beyond 64 bits of bytes",
         [&] { settings.SizeLogFileValue()->setValue(QString("9007199254740992")); },
         [&] { return reportLog.sizeLimit() == std::numeric_limits<qint64>::max(); }},
    };
    // The cases share one manager and run in order, so a change stays in force for the cases after
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(ReportsManagerTest, TakesNoValueThatDidNotChange) {
    ReportSettings preset;
    // These values are set before the manager exists, so it sees no change signal for them and the
    // logger keeps its own defaults. Code that loads settings must therefore do so after building
    // the manager.
    preset.DeleteIfSize()->setValue(true);
    preset.SizeLogFileValue()->setValue(QString("8"));
    RotatorFileLoger otherLog;
    ReportsManager other(&preset, &traceLog, &otherLog);
    EXPECT_FALSE(otherLog.deleteIfSize());
    EXPECT_EQ(otherLog.sizeLimit(), 0);
}

TEST_F(ReportsManagerTest, ReportLinesAreWrittenDatedAndAnnounced) {
    QSignalSpy spy(&manager, &ReportsManager::appendedReport);
    // The file line gets the clock's date and time in place of the leading 10:00:00, while the
    // signal carries the message as it was passed in.
    manager.appendReportFile("10:00:00 Retranslation successful");
    EXPECT_EQ(readFile(reportPath), "[05.06.2026 14:00:00] Retranslation successful\n");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "10:00:00 Retranslation successful");

    // The signal does not depend on saving: the file stays as it was, and the second announcement
    // still comes.
    settings.SaveReportsToFile()->setValue(false);
    manager.appendReportFile("not saved");
    EXPECT_EQ(readFile(reportPath), "[05.06.2026 14:00:00] Retranslation successful\n");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), "not saved");
}

TEST_F(ReportsManagerTest, JournalLinesAreWrittenWhileTheJournalIsEnabled) {
    manager.appendJournal("one");
    manager.setJournalEnabled(false);
    // A line that arrives while the journal is off is lost, not held back until the journal is
    // enabled again.
    manager.appendJournal("dropped");
    manager.setJournalEnabled(true);
    manager.appendJournal("two");
    EXPECT_EQ(readFile(tracePath), "[14:00:00.123]one\n[14:00:00.123]two\n");
    EXPECT_EQ(manager.traceFileName(), tracePath);
}

TEST_F(ReportsManagerTest, ClearsBothFiles) {
    manager.appendReportFile("report");
    manager.appendJournal("journal");
    manager.clearReportFile();
    manager.clearJournal();
    EXPECT_EQ(readFile(reportPath), QByteArray());
    EXPECT_EQ(readFile(tracePath), QByteArray());
    // Writing goes on after a clear, from the start of the emptied file. The message has no
    // leading time of day, so no date is added.
    manager.appendReportFile("again");
    EXPECT_EQ(readFile(reportPath), "again\n");
}

TEST_F(ReportsManagerTest, AReportFileThatCannotBeOpenedFallsBackToTheCurrentFolder) {
    const QString fallback = QDir::currentPath() + "/report.txt";
    // The folder the tests run in may already hold a report.txt, so the last check compares with
    // this state instead of expecting no file.
    const bool fallbackExisted = QFile::exists(fallback);
    writeFile(dir.filePath("kept.txt"), "kept\n");
    struct Case {
        QString name;
        QString chosen;
        // Tells whether name, not chosen, exists afterwards. The folder case gives true because
        // the folder itself is there, and new.txt gives false because trying the name must leave
        // no file behind.
        bool existsAfter;
    } cases[] = {
        {dir.filePath("kept.txt"), dir.filePath("kept.txt"), true},
        {dir.filePath("new.txt"), dir.filePath("new.txt"), false},
        {dir.filePath("missing/report.txt"), fallback, false},
        {dir.path(), fallback, true},
        {QString(), fallback, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        manager.setReportFileName(c.name);
        EXPECT_EQ(manager.reportFileName(), c.chosen);
        EXPECT_EQ(QFileInfo::exists(c.name), c.existsAfter);
    }
    EXPECT_EQ(readFile(dir.filePath("kept.txt")), "kept\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
    EXPECT_EQ(QFile::exists(fallback), fallbackExisted);
}

TEST_F(ReportsManagerTest, LinesFromTwoThreadsStayWhole) {
    constexpr int linesPerThread = 400;
    const QString padding(300, QLatin1Char('p'));
    auto writer = [&](char id) {
        for (int i = 0; i < linesPerThread; ++i) {
            const QString text = QStringLiteral("%1 %2 %3").arg(QLatin1Char(id)).arg(i).arg(padding);
            manager.appendReportFile(text);
            manager.appendJournal(text);
        }
    };
    std::thread first(writer, 'A');
    std::thread second(writer, 'B');
    first.join();
    second.join();

    const QRegularExpression reportLine("^([AB]) (\\d+) p{300}$");
    const QRegularExpression journalLine("^\\[14:00:00\\.123\\]([AB]) (\\d+) p{300}$");
    const struct {
        QString path;
        const QRegularExpression& line;
    } files[] = {{reportPath, reportLine}, {tracePath, journalLine}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.path.toStdString());
        QList<QByteArray> lines = readFile(file.path).split('\n');
        // The file ends with a line end, so split() yields one empty piece after the last line. It
        // is taken off before counting 2 * 400 = 800 lines.
        ASSERT_EQ(lines.takeLast(), QByteArray());
        ASSERT_EQ(lines.size(), 2 * linesPerThread);
        int next[2] = {0, 0};
        for (const QByteArray& line : lines) {
            const QRegularExpressionMatch match = file.line.match(QString::fromLatin1(line));
            ASSERT_TRUE(match.hasMatch()) << line.toStdString();
            // The letter picks the counter, 0 for A and 1 for B. The threads may interleave
            // freely, as in A 0, B 0, B 1, A 1, but the numbers of one thread must rise by one
            // without gaps.
            int& expected = next[match.captured(1) == "B"];
            EXPECT_EQ(match.captured(2).toInt(), expected);
            ++expected;
        }
    }
}

TEST_F(ReportsManagerTest, NamesReadWhileAnotherThreadRenamesAreWhole) {
    // Every name is a fresh string, so the one it replaces is freed while this thread may be reading it.
    constexpr int rounds = 100000;
    const QString first = dir.filePath("first.log");
    const QString second = dir.filePath("second.log");
    std::thread renamer([&] {
        for (int i = 0; i < rounds; ++i)
            manager.setTraceFileName(QString::fromUtf16((i % 2 ? first : second).utf16()));
    });
    // ADD_FAILURE lets the loop go on to join(); a fatal assertion would return with the thread
    // still joinable, and its destructor would end the program. The old tracePath is accepted too,
    // as the first rename may not have happened yet.
    for (int i = 0; i < rounds; ++i) {
        const QString name = manager.traceFileName();
        if (name != first && name != second && name != tracePath)
            ADD_FAILURE() << name.toStdString();
    }
    renamer.join();
}

TEST_F(ReportsManagerTest, AFileThatCannotBeOpenedIsNotedInTheJournalNotThrown) {
    const QString unusable = dir.filePath("missing/report.txt");
    // The name goes straight to the logger, because the manager's own setter would replace it by
    // the fallback in the current folder.
    reportLog.setFileName(unusable);
    QSignalSpy spy(&manager, &ReportsManager::appendedReport);
    EXPECT_NO_THROW(manager.appendReportFile("line"));
    EXPECT_EQ(spy.count(), 1);
    // The hexadecimal field is matched by shape, not by value, and the path is escaped because
    // characters such as its dots have a meaning in a pattern.
    const QRegularExpression noted(
        "^\\[14:00:00\\.123\\]\\t0x[0-9a-f]+\\trp\\tCannot open report file for writing: " +
        QRegularExpression::escape(unusable) + "\n$");
    EXPECT_TRUE(noted.match(QString::fromUtf8(readFile(tracePath))).hasMatch())
        << readFile(tracePath).toStdString();

    manager.setTraceFileName(dir.filePath("missing/trace.log"));
    EXPECT_NO_THROW(manager.appendJournal("journal line"));
    // With the trace file unusable as well, the note about the report file has nowhere to go, and
    // the call still must not throw.
    EXPECT_NO_THROW(manager.appendReportFile("line"));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

} // namespace
