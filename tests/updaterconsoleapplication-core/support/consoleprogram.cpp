/*
 * Builds a temporary program folder and starts programs from it, collecting exit status, standard
 * output and standard error. The constructor lays out the folders and the environment, addFile,
 * addFolder and write fill them, and run starts a fresh process over whatever is there at that
 * moment. The folders outlive a run, so files that one run leaves behind are seen by the next.
 */
#include "consoleprogram.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

ConsoleProgram::ConsoleProgram()
    : m_environment(QProcessEnvironment::systemEnvironment()) {
    EXPECT_TRUE(m_root.isValid());
    for (const char* folder : {"program", "home", "work"})
        EXPECT_TRUE(QDir(m_root.path()).mkpath(QLatin1String(folder)));
    m_environment.insert(QStringLiteral("HOME"), home());
    m_environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
}

void ConsoleProgram::addFile(const QString& source, const QString& name) {
    const QString target = QDir(programFolder()).filePath(name);
    QDir().mkpath(QFileInfo(target).path());
    // Neither link() nor QFile::copy replaces an existing file, so an earlier one of that name
    // goes first.
    QFile::remove(target);
    // A hard link keeps the program's own path in the copy (/proc/self/exe names the link's folder).
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return;
    // Reached when linking fails, for example because the temporary folder is on another file
    // system.
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
}

void ConsoleProgram::addFolder(const QString& source) {
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(source).relativeFilePath(file);
        // Data files are copied: a run may rewrite them, and must not change the source folder.
        if (QFileInfo(file).isExecutable() || file.endsWith(QLatin1String(".so"))) {
            addFile(file, relative);
        } else {
            const QString target = QDir(programFolder()).filePath(relative);
            QDir().mkpath(QFileInfo(target).path());
            EXPECT_TRUE(QFile::copy(file, target)) << file.toStdString();
        }
    }
}

void ConsoleProgram::write(const QString& folder, const QString& name, const QByteArray& content) {
    const QString path = QDir(folder).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

ConsoleResult ConsoleProgram::run(const QString& name, const QStringList& arguments, const QByteArray& input,
                                  int timeoutMs) const {
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setWorkingDirectory(work());
    process.start(QDir(programFolder()).filePath(name), arguments);
    ConsoleResult result;
    // A program that cannot start gives the default result: not finished, status -1, no output.
    if (!process.waitForStarted(timeoutMs))
        return result;
    process.write(input);
    // Ends the program's input; without this, a program that reads to the end of its input would
    // wait until the time-out.
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
    }
    // A crashed or killed program gets -1, which no normal exit status (0-255) can equal; what it
    // printed before is still returned below.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
