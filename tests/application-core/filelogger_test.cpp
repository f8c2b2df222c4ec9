// The trace file (journal) and the file handling that both loggers share.
#include "common/ioexception.h"
#include "fakeclock.h"
#include "reports/filelogger.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Googletest builds a new fixture for each test, so each one starts with an empty folder, the same
// time and a logger that has written nothing.
class FileLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running without a folder.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("trace.log");
        logger.setFileName(path);
        logger.setClock(&clock);
    }

    // Members are destroyed in reverse order: the logger goes first, while the clock whose address
    // it was given and the folder holding its file still exist.
    QTemporaryDir dir;
    QString path;
    FakeClock clock{QDateTime(QDate(2026, 6, 5), QTime(14, 5, 9, 42))};
    FileLogger logger;
};

TEST_F(FileLoggerTest, JournalLinesStartWithTheTimeOfDay) {
    logger.appendJournal("first");
    // 1001 ms moves both the seconds and the milliseconds: 09.042 becomes 10.043.
    clock.current = clock.current.addMSecs(1001);
    logger.appendJournal("\t0x1a2b\trp\tsecond");
    logger.appendJournal("");
    // The file is read while the logger is still in use, so each line must have reached the file
    // by the time appendJournal() returns. An empty text still gives a stamped line.
    EXPECT_EQ(readFile(path), "[14:05:09.042]first\n[14:05:10.043]\t0x1a2b\trp\tsecond\n[14:05:10.043]\n");
}

TEST_F(FileLoggerTest, WritesAtTheEndOfAnExistingFileAndAfterARename) {
    writeFile(path, "earlier\n");
    logger.appendJournal("a");
    const QString other = dir.filePath("other.log");
    logger.setFileName(other);
    logger.appendJournal("b");
    // Returning to the first file must continue after "a", not start the file anew.
    logger.setFileName(path);
    logger.appendJournal("c");
    EXPECT_EQ(logger.fileName(), path);
    EXPECT_EQ(readFile(path), "earlier\n[14:05:09.042]a\n[14:05:09.042]c\n");
    EXPECT_EQ(readFile(other), "[14:05:09.042]b\n");
}

TEST_F(FileLoggerTest, WritesTextAsUtf8) {
    logger.appendJournal(QString::fromUtf8("Обновление \xe2\x9c\x93"));
    EXPECT_EQ(readFile(path), QByteArray("[14:05:09.042]") + "Обновление \xe2\x9c\x93" + "\n");
}

// One starting state for clear(). fileExists is also the state expected afterwards, since clearing
// must neither create nor delete the file.
struct ClearCase {
    const char* name;
    bool fileExists;
    bool openBefore;
    bool result;
};

TEST_F(FileLoggerTest, ClearEmptiesTheFile) {
    const ClearCase cases[] = {
        {"open file", true, true, true},
        {"closed file", true, false, true},
        {"no file", false, false, false},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's use of the file before it is removed; a file still held open
        // could block the removal or receive the next line.
        logger.close();
        QFile::remove(path);
        if (c.fileExists)
            writeFile(path, "old line\n");
        if (c.openBefore)
            logger.appendJournal("x");
        EXPECT_EQ(logger.clear(), c.result);
        EXPECT_EQ(QFile::exists(path), c.fileExists);
        EXPECT_EQ(readFile(path), QByteArray());
        if (c.fileExists) {
            // Writing has to restart at the beginning, with nothing left of "old line" or "x".
            logger.appendJournal("y");
            EXPECT_EQ(readFile(path), "[14:05:09.042]y\n");
        }
    }
}

TEST_F(FileLoggerTest, AFileThatCannotBeOpenedThrows) {
    // A missing parent folder, an empty name and a folder in place of a file. setFileName() stands
    // outside the try block, so the error has to come from the first write.
    const QString names[] = {dir.filePath("missing/trace.log"), QString(), dir.path()};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        logger.setFileName(name);
        try {
            logger.appendJournal("x");
            ADD_FAILURE() << "no exception";
        } catch (const IOException& error) {
            EXPECT_STREQ(error.what(), "Cannot open report file for writing");
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

} // namespace
