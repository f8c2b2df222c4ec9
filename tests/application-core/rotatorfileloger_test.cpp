// The report file: dated lines and trimming by size and by age.
#include "fakeclock.h"
#include "reports/rotatorfileloger.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks a report logger by appending to a file and comparing its whole content afterwards. The
// clock starts at this moment, so written dates and the age of lines are known in advance. Two
// kinds of content are prepared: lines of exactly 100 bytes, from which a cut by size can be
// worked out, and dated lines for the cut by age. The fixture gives the logger its file name,
// clock and enabled state, and the table tests reuse that one logger for their cases.
const QDateTime Now(QDate(2026, 6, 5), QTime(14, 0, 0));

// Line i of a file of 100-byte lines: its number, filler and a line end.
QByteArray numberedLine(int i) {
    return QByteArray::number(i).rightJustified(4, '0') + QByteArray(95, 'x') + '\n';
}

// The end is exclusive: (11, 41) gives 30 lines, and equal bounds give an empty text, which stands
// for a file emptied by the trim.
QByteArray numberedLines(int first, int end) {
    QByteArray lines;
    for (int i = first; i < end; ++i)
        lines += numberedLine(i);
    return lines;
}

class RotatorFileLogerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("report.txt");
        logger.setFileName(path);
        logger.setClock(&clock);
        logger.setEnabled(true);
    }

    QTemporaryDir dir;
    QString path;
    FakeClock clock{Now};
    RotatorFileLoger logger;
};

struct DatedCase {
    const char* message;
    const char* written;
};

// Two ASCII digits and a colon at the very start are enough to count as a time, as the bare "12:"
// shows. A single digit, letters, a time further on or digits of another script leave the message
// as it is.
TEST_F(RotatorFileLogerTest, ReplacesALeadingTimeOfDayByTheDateAndTime) {
    const DatedCase cases[] = {
        {"09:15:00 Update started", "[05.06.2026 14:00:00] Update started"},
        {"23:59:59 x", "[05.06.2026 14:00:00] x"},
        {"12:", "[05.06.2026 14:00:00] "},
        {"Update started 09:15:00", "Update started 09:15:00"},
        {"9:15:00 one digit", "9:15:00 one digit"},
        {"ab:cd:ef text", "ab:cd:ef text"},
        {"\xd9\xa1\xd9\xa2:30:00 other digits", "\xd9\xa1\xd9\xa2:30:00 other digits"},
        {"======== Report started at 05.06.2026 ========", "======== Report started at 05.06.2026 ========"},
    };
    QByteArray expected;
    for (const DatedCase& c : cases) {
        logger.append(QString::fromUtf8(c.message));
        expected += QByteArray(c.written) + '\n';
    }
    EXPECT_EQ(readFile(path), expected);
}

TEST_F(RotatorFileLogerTest, WritesNothingWhileDisabled) {
    logger.setEnabled(false);
    logger.append("10:00:00 line");
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RotatorFileLogerTest, AppendsToTheEndOfAnExistingFile) {
    writeFile(path, "earlier\n");
    logger.append("later");
    logger.close();
    logger.append("after reopening");
    EXPECT_EQ(readFile(path), "earlier\nlater\nafter reopening\n");
}

struct SizeCase {
    const char* name;
    bool deleteIfSize;
    qint64 limit;
    int fileLines; // lines of 100 bytes
    int messageLength;
    int firstKept; // first line left in the file
};

// A trim is due when file and message together exceed the limit. A message up to a quarter of the
// limit cuts a quarter, up to a half cuts a half, and a longer one cuts the whole limit; whatever
// the file already has beyond the limit is added. The cut then moves on to the next line end, so
// that no line is left in part.
TEST_F(RotatorFileLogerTest, TrimsWholeLinesFromTheHeadBySize) {
    const SizeCase cases[] = {
        // 4000 + 20 bytes stay within 4096: no trim.
        {"within the limit", true, 4096, 40, 20, 0},
        // 4100 + 20 > 4096: a quarter (1024) plus the 4 bytes beyond the limit; byte 1027 lies in line 10.
        {"beyond the limit", true, 4096, 41, 20, 11},
        // 4000 + 100 > 4096: a quarter; byte 1023 lies in line 10.
        {"short message", true, 4096, 40, 100, 11},
        // The message is longer than a quarter: a half; byte 2047 lies in line 20.
        {"message over a quarter", true, 4096, 40, 1500, 21},
        // The message is longer than a half: the whole limit, beyond the end of the file.
        {"message over a half", true, 4096, 40, 3000, 40},
        // 300 + 150 > 400: a half (200); byte 199 is a line end, so the cut is exactly there.
        {"cut on a line end", true, 400, 3, 150, 2},
        // 20000 bytes over 16384: 4096 + 3616 = 7712; byte 7711 lies in line 77; the rest moves in blocks.
        {"large file", true, 16384, 200, 20, 78},
        {"zero limit empties the file", true, 0, 3, 10, 3},
        {"zero limit and an empty file", true, 0, 0, 10, 0},
        {"size trim off", false, 100, 10, 20, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The logger is closed before the file is replaced from outside, so the append below opens
        // the new content.
        logger.close();
        writeFile(path, numberedLines(0, c.fileLines));
        logger.setDeleteIfSize(c.deleteIfSize);
        logger.setSizeLimit(c.limit);
        const QString message(c.messageLength, QLatin1Char('m'));
        logger.append(message);
        // The limit governs the old lines, not the new message: with a limit of 0 the 10
        // characters are still written.
        EXPECT_EQ(readFile(path), numberedLines(c.firstKept, c.fileLines) + message.toLatin1() + '\n');
    }
}

QByteArray datedLine(const QDate& date, const QByteArray& text = "entry") {
    return '[' + date.toString("dd.MM.yyyy").toLatin1() + " 10:00:00] " + text + '\n';
}

struct AgeCase {
    const char* name;
    bool deleteIfNumDay;
    QList<QByteArray> lines;
    int firstKept;
};

// The walk starts at the top and ends at the first line that is undated or not older than seven
// days: 29.05.2026 stays, 28.05.2026 goes. Old lines behind such a line remain, and the last line
// remains even when it is old too.
TEST_F(RotatorFileLogerTest, TrimsLeadingLinesOlderThanTheAgeLimit) {
    const QDate today = Now.date();
    const AgeCase cases[] = {
        {"old lines at the top go",
         true,
         {datedLine(today.addDays(-8)), datedLine(today.addDays(-10)), datedLine(today.addDays(-3)),
          datedLine(today.addDays(-30))},
         2},
        {"a line seven days old stays",
         true,
         {datedLine(today.addDays(-9)), datedLine(today.addDays(-7)), datedLine(today)},
         1},
        {"an undated line stops the walk",
         true,
         {"======== Report started at 05.05.2026 ========\n", datedLine(today.addDays(-30))},
         0},
        {"all old keeps the last line",
         true,
         {datedLine(today.addDays(-30)), datedLine(today.addDays(-20)), datedLine(today.addDays(-10))},
         2},
        {"a long old line goes whole",
         true,
         {datedLine(today.addDays(-30), QByteArray(3000, 'l')), datedLine(today.addDays(-1))},
         1},
        {"age trim off", false, {datedLine(today.addDays(-30)), datedLine(today)}, 0},
    };
    logger.setMaxAgeDays(7);
    for (const AgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        logger.close();
        QByteArray content, kept;
        for (int i = 0; i < c.lines.size(); ++i) {
            content += c.lines.at(i);
            if (i >= c.firstKept)
                kept += c.lines.at(i);
        }
        writeFile(path, content);
        logger.setDeleteIfNumDay(c.deleteIfNumDay);
        logger.append("new line");
        EXPECT_EQ(readFile(path), kept + "new line\n");
    }
}

TEST_F(RotatorFileLogerTest, TheAgeFollowsTheClock) {
    writeFile(path, datedLine(Now.date().addDays(-8)) + datedLine(Now.date()));
    logger.setDeleteIfNumDay(true);
    logger.setMaxAgeDays(7);
    // Seen from 04.06.2026 the line of 28.05.2026 is 7 days old and stays; one day later it is 8
    // days old and goes. There is no close() between the two appends, so the age is checked again
    // while the logger is in use.
    clock.current = Now.addDays(-1);
    logger.append("first");
    EXPECT_EQ(readFile(path), datedLine(Now.date().addDays(-8)) + datedLine(Now.date()) + "first\n");
    clock.current = Now;
    logger.append("second");
    EXPECT_EQ(readFile(path), datedLine(Now.date()) + "first\nsecond\n");
}

} // namespace
