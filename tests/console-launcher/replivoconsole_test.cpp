// replivo-console: it loads the library of its own folder, passes its arguments to run() and exits with
// run()'s result; a missing library or entry is one line on standard error and a non-zero status.
#include "consoleprogram.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString launcher = QStringLiteral("replivo-console");
const QString library = QStringLiteral("libreplivo-console-core.so");

} // namespace

TEST(ConsoleLauncherTest, MissingLibraryOrEntry) {
    ConsoleProgram folder;
    folder.addFile(QStringLiteral(CONSOLE_LAUNCHER), launcher);
    const ConsoleResult missing = folder.run(launcher, {"-update"});
    EXPECT_EQ(missing.status, 126);
    EXPECT_EQ(missing.out.toStdString(), "");
    EXPECT_EQ(missing.err.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(missing.err.startsWith(QLatin1String("replivo-console: cannot load ") +
                                       QDir(folder.programFolder()).filePath(library)))
        << missing.err.toStdString();

    folder.addFile(QStringLiteral(NO_RUN_LIBRARY), library);
    const ConsoleResult noEntry = folder.run(launcher, {"-update"});
    EXPECT_EQ(noEntry.status, 127);
    EXPECT_EQ(noEntry.err.toStdString(),
              "replivo-console: " + QDir(folder.programFolder()).filePath(library).toStdString() +
                  " has no entry run\n");
}

// The library is the one of the launcher's own folder (not of the working folder or the search path),
// run() gets the arguments as given and its result becomes the status.
TEST(ConsoleLauncherTest, CallsRunOfItsOwnFolder) {
    ConsoleProgram folder;
    folder.addFile(QStringLiteral(CONSOLE_LAUNCHER), launcher);
    folder.addFile(QStringLiteral(ECHO_RUN_LIBRARY), library);
    ConsoleProgram::write(folder.work(), library, "not a library");
    folder.environment().insert(QStringLiteral("LD_LIBRARY_PATH"), folder.work());
    const ConsoleResult echoed = folder.run(launcher, {"a", "b c", "-x=é"});
    EXPECT_EQ(echoed.status, 4);
    EXPECT_EQ(echoed.err.toStdString(), "");
    EXPECT_EQ(echoed.out.toStdString(),
              QDir(folder.programFolder()).filePath(launcher).toStdString() + "|a|b c|-x=é\n");
}
