// A program folder of a test's own with a copy of the edition's test driver (driver/guidriver.cpp) in
// it, and runs of the driver there. The application paths come from the running program's folder, so
// every start that needs its own files runs as a process of its own.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

class ProgramFolder {
public:
    /// With a copy of the driver program (the edition's test driver unless another is named).
    explicit ProgramFolder(const char* driver = GUI_DRIVER) {
        EXPECT_TRUE(m_folder.isValid());
        m_program = m_folder.filePath("replivo-gui-driver");
        EXPECT_TRUE(QFile::copy(QString::fromLocal8Bit(driver), m_program));
    }

    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

    /// Copies a file of the source tree's data folder into the program folder.
    void copyData(const QString& name, const QString& as = QString()) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(GUI_DATA_DIR "/") + name, filePath(as.isEmpty() ? name : as)))
            << qPrintable(name);
    }

    /// Copies the component modules and the installation's data files that a run needs.
    void installEngine() {
        for (const QString& module : QStringLiteral(GUI_MODULES).split(QLatin1Char('|')))
            EXPECT_TRUE(QFile::copy(module, filePath(QFileInfo(module).fileName()))) << qPrintable(module);
        for (const char* name : {"config.osm", "rules.xml", "updater.xml", "locale_ui.ini",
                                 "locale_products.ini", "updater.ini", "license.txt", "orv.txt"})
            copyData(QString::fromLatin1(name));
    }

    /// Copies every file below `folder` (an installed program folder) into the program folder.
    void copyFolder(const QString& folder) {
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString relative = QDir(folder).relativeFilePath(files.next());
            QDir(path()).mkpath(QFileInfo(filePath(relative)).path());
            EXPECT_TRUE(QFile::copy(files.filePath(), filePath(relative))) << qPrintable(relative);
        }
    }

    /// A variable of the driver's environment.
    void setVariable(const QString& name, const QString& value) { m_variables.insert(name, value); }

    void write(const QString& name, const QByteArray& content) {
        QDir(path()).mkpath(QFileInfo(filePath(name)).path());
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(name);
        file.write(content);
    }

    /// Starts the driver (or another program of the folder) with the scenario; `screenshot` names a PNG
    /// for the first message box.
    std::unique_ptr<QProcess> start(const QString& scenario, const QString& screenshot = QString(),
                                    const QString& program = QString()) const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("REPLIVO_TEST_SCENARIO", scenario);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (!screenshot.isEmpty())
            environment.insert("REPLIVO_SCREENSHOT", screenshot);
        for (auto variable = m_variables.cbegin(); variable != m_variables.cend(); ++variable)
            environment.insert(variable.key(), variable.value());
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(path());
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(program.isEmpty() ? m_program : filePath(program), QStringList());
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    struct Run {
        QStringList lines; // standard output
        int exitCode = -1;
        QProcess::ExitStatus exitStatus = QProcess::CrashExit;

        /// The value of the first "key: value" line, or a null text.
        QString value(const QString& key) const {
            const QString prefix = key + ": ";
            for (const QString& line : lines) {
                if (line.startsWith(prefix))
                    return line.mid(prefix.size());
            }
            return QString();
        }
        int indexOf(const QString& line) const { return lines.indexOf(line); }
    };

    /// Runs the driver to its end (at most 120 s).
    Run run(const QString& scenario, const QString& screenshot = QString()) const {
        return finish(*start(scenario, screenshot));
    }

    /// Waits for the end of a started driver; `seen` holds the lines already read by waitForLine.
    static Run finish(QProcess& process, const QStringList& seen = {}) {
        Run result;
        EXPECT_TRUE(process.waitForFinished(120000));
        result.lines = seen + outputLines(process.readAllStandardOutput());
        result.exitCode = process.exitCode();
        result.exitStatus = process.exitStatus();
        return result;
    }

    /// Waits (at most 30 s) until the running driver has printed the line; what it printed so far is
    /// appended to `seen`.
    static bool waitForLine(QProcess& process, const QString& line, QStringList& seen) {
        return QTest::qWaitFor(
            [&] {
                process.waitForReadyRead(50);
                while (process.canReadLine())
                    seen << QString::fromUtf8(process.readLine()).trimmed();
                return seen.contains(line);
            },
            30000);
    }

private:
    static QStringList outputLines(const QByteArray& output) {
        QStringList lines = QString::fromUtf8(output).split('\n');
        lines.removeAll(QString());
        return lines;
    }

    QTemporaryDir m_folder;
    QString m_program;
    QMap<QString, QString> m_variables;
};
