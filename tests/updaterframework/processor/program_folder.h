// A temporary program folder for one test: the processor's test program and the modules linked into it
// (hard links, copies where a link cannot be made), the data files of the installation, a HOME of its
// own, and a way to run the program there and read what it left.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "update_pki.h"

#include <gtest/gtest.h>

#include <ostream>
#include <unistd.h>

// Readable texts in the tests' failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace processor_test {

// The line the test program prints when the schedule's LastUpdate is written on the application thread.
inline const QString lastUpdateLine = QStringLiteral("signal LastUpdate written on the application thread");

// The build's files, from the test's compile definitions.
inline QStringList programFiles() {
    return {QStringLiteral(PROCESSOR_DRIVER),     QStringLiteral(TL_SERVICE_MODULE),
            QStringLiteral(PROTECTION_MODULE),    QStringLiteral(UPDATER_MODULE),
            QStringLiteral(AGREEMENTS_MODULE),    QStringLiteral(ORV_MODULE),
            QStringLiteral(TEST_STAND_INS_MODULE)};
}

inline QStringList dataFiles() {
    const QString data = QStringLiteral(REPLIVO_DATA_DIR);
    return {data + QStringLiteral("/config.osm"), data + QStringLiteral("/rules.xml"),
            data + QStringLiteral("/updater.xml"), data + QStringLiteral("/locale_ui.ini"),
            data + QStringLiteral("/locale_products.ini")};
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

struct RunResult {
    int exitCode = -1;
    QStringList lines; // standard output
    QString errors;    // standard error
};

class ProgramFolder {
public:
    ProgramFolder() {
        EXPECT_TRUE(m_dir.isValid());
        for (const QString& file : programFiles())
            place(file, false);
        for (const QString& file : dataFiles())
            place(file, true);
        QDir().mkpath(home());
    }

    // The update signing set's root and revocation container in Data, for runs that verify indexes.
    void installTrust() const { tvs_fixture::InstallUpdateTrust(UPDATE_PKI_DIR, path().toStdString()); }

    QString path(const QString& name = QString()) const {
        return name.isEmpty() ? m_dir.path() + QStringLiteral("/program")
                              : m_dir.path() + QStringLiteral("/program/") + name;
    }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    // A folder beside the program folder.
    QString outside(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

    QByteArray read(const QString& name) const { return readAll(path(name)); }
    void write(const QString& name, const QByteArray& content) const {
        ASSERT_TRUE(writeAll(path(name), content));
    }
    void remove(const QString& name) const { QFile::remove(path(name)); }

    // The installed manifest with `components` placed ahead of its own components.
    void prependComponents(const QByteArray& components) const {
        QByteArray manifest = read(QStringLiteral("config.osm"));
        const int body = manifest.indexOf("<component");
        ASSERT_GE(body, 0);
        manifest.insert(body, components + '\n');
        write(QStringLiteral("config.osm"), manifest);
    }
    // The installed manifest without the component of the class id (the whole element).
    void removeComponent(const QByteArray& clsid) const {
        QByteArray manifest = read(QStringLiteral("config.osm"));
        const int at = manifest.indexOf("clsid=\"" + clsid + "\"");
        ASSERT_GE(at, 0);
        const int begin = manifest.lastIndexOf("<component", at);
        const int end = manifest.indexOf("</component>", at) + int(sizeof "</component>") - 1;
        manifest.remove(begin, end - begin);
        write(QStringLiteral("config.osm"), manifest);
    }

    // Runs the program with the options; `environment` adds variables.
    RunResult run(const QStringList& options, const QProcessEnvironment& environment = {},
                  int timeoutMs = 120000) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("PROC_TEST_LOG"), path(QStringLiteral("stand_ins.log")));
        for (const QString& key : environment.keys())
            env.insert(key, environment.value(key));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(path());
        process.start(path(QFileInfo(QStringLiteral(PROCESSOR_DRIVER)).fileName()), options);
        RunResult result;
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end in time";
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.lines =
            QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.errors = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private:
    void place(const QString& file, bool copy) {
        const QString target = path(QFileInfo(file).fileName());
        QDir().mkpath(path());
        if (copy || ::link(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
        }
    }

    QTemporaryDir m_dir;
};

// The lines of `lines` that start with `prefix`.
inline QStringList linesStartingWith(const QStringList& lines, const QString& prefix) {
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

} // namespace processor_test
