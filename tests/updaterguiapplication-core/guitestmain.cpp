// The main of the windowed edition's tests: a QApplication for the whole process, and a HOME and a
// TMPDIR of the process's own (ctest runs every case as a process of its own, in parallel): "~/.trp"
// holds the protected settings, and Qt keys shared memory from a file in the temporary folder.
//
// QTest's event functions, QSignalSpy and QTest::qWaitFor are used with gtest's checks; QVERIFY and the
// QTRY macros report to QtTest, not to gtest, and are not used.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir caseFolder;
    if (!caseFolder.isValid() || !QDir(caseFolder.path()).mkdir("home") ||
        !QDir(caseFolder.path()).mkdir("tmp"))
        return 1;
    qputenv("HOME", QFile::encodeName(caseFolder.filePath("home")));
    qputenv("TMPDIR", QFile::encodeName(caseFolder.filePath("tmp")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // also when ctest lists the cases
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
