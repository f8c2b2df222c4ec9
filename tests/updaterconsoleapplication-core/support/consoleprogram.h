// A console program run by the tests: a program folder of its own (the program and the files it needs,
// copied or hard-linked, so the program takes that folder as its own), a HOME and a working folder of
// its own, and one run at a time with arguments, standard input and environment.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ConsoleResult {
    bool finished = false; ///< false when the run was killed after the time-out
    int status = -1;       ///< the process's exit status (0-255)
    QString out;           ///< standard output (UTF-8)
    QString err;           ///< standard error (UTF-8)
};

class ConsoleProgram {
public:
    /// A new temporary folder with "program/", "home/" and "work/" in it. Nothing is put in "program/".
    ConsoleProgram();

    /// Places a binary into the program folder under the name: hard-linked when possible, else copied.
    /// Never for a file that a run may write (a write through a link would change the source).
    void addFile(const QString& source, const QString& name);
    /// Every file and folder of the source folder (an installed program folder), recursively.
    void addFolder(const QString& source);
    /// Writes the content as the named file below the folder (a relative path).
    static void write(const QString& folder, const QString& name, const QByteArray& content);

    QString root() const { return m_root.path(); }
    QString programFolder() const { return m_root.filePath(QStringLiteral("program")); }
    QString home() const { return m_root.filePath(QStringLiteral("home")); }
    QString work() const { return m_root.filePath(QStringLiteral("work")); }

    /// The environment of every run: the test's own, with HOME, a UTF-8 locale and these additions.
    QProcessEnvironment& environment() { return m_environment; }

    /// Runs the program "program/<name>" in the working folder and waits at most timeoutMs.
    ConsoleResult run(const QString& name, const QStringList& arguments,
                      const QByteArray& input = QByteArray(), int timeoutMs = 60000) const;

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_environment;
};

/// The whole content of a file as text (UTF-8); empty when it cannot be read.
QString readText(const QString& path);
