// The console edition run as a process (the test driver: the library's run with a stand-in update
// processor) in a program folder of its own with the sample catalogue, locale files and settings file.
#pragma once

#include "consoleprogram.h"

#include <QDir>
#include <QMap>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

class ConsoleDriverTest : public ::testing::Test {
protected:
    static constexpr const char* program = "replivo-console-test";

    void SetUp() override {
        console.addFile(QStringLiteral(CONSOLE_TEST_DRIVER), QLatin1String(program));
        // Data files are copies (never links): a run may rewrite them.
        for (const char* file : {"updater.xml", "locale_ui.ini", "locale_products.ini", "updater.ini"})
            ConsoleProgram::write(
                console.programFolder(), QLatin1String(file),
                readText(QStringLiteral(REPLIVO_DATA_DIR "/") + QLatin1String(file)).toUtf8());
        ConsoleProgram::write(console.work(), QStringLiteral("cfg.ini"),
                              readText(QStringLiteral(REPLIVO_DATA_DIR "/updater.ini")).toUtf8());
        console.environment().insert(QStringLiteral("REPLIVO_FAKE_RECORD"), recordFile());
        console.environment().insert(QStringLiteral("REPLIVO_FAKE_AGREEMENTS"), agreementsFile());
        setEnvironment(QStringLiteral("REPLIVO_FAKE_RUN"),
                       QStringLiteral("result=0;finish=Retranslation_successful"));
    }

    ConsoleResult run(const QStringList& arguments, const QByteArray& input = QByteArray()) {
        return console.run(QLatin1String(program), arguments, input);
    }

    // A run that needs no question: -update, the three agreement options and the settings file cfg.ini.
    ConsoleResult runUpdate(const QStringList& more = {}, const QByteArray& input = QByteArray()) {
        return run(QStringList{QStringLiteral("-update"), QStringLiteral("-accepteula"),
                               QStringLiteral("-acceptprivacypolicy"), QStringLiteral("-declineorv"),
                               QStringLiteral("-c=cfg.ini")} +
                       more,
                   input);
    }

    void setEnvironment(const QString& name, const QString& value) {
        console.environment().insert(name, value);
    }

    QString recordFile() const { return QDir(console.root()).filePath(QStringLiteral("record.txt")); }
    QString agreementsFile() const { return QDir(console.root()).filePath(QStringLiteral("agreements.ini")); }
    QString settingsFile() const { return QDir(console.work()).filePath(QStringLiteral("cfg.ini")); }
    QString journal() const { return readText(QDir(console.work()).filePath(QStringLiteral("trace.log"))); }
    QStringList record() const { return readText(recordFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // The record's lines that begin with the prefix.
    QStringList recorded(const QString& prefix) const {
        QStringList lines;
        for (const QString& line : record()) {
            if (line.startsWith(prefix))
                lines.append(line);
        }
        return lines;
    }

    // run()'s result as the driver noted it; "none" when run() did not return.
    QString runResult() const {
        const QStringList lines = recorded(QStringLiteral("run="));
        return lines.isEmpty() ? QStringLiteral("none") : lines.last().mid(4);
    }

    // Every key of an INI file with its value.
    static QMap<QString, QString> settingsOf(const QString& file) {
        QSettings settings(file, QSettings::IniFormat);
        QMap<QString, QString> values;
        for (const QString& key : settings.allKeys())
            values.insert(key, settings.value(key).toString());
        return values;
    }

    // Writes the agreements record's state (INI lines such as "Eula=true").
    void setAgreements(const QByteArray& state) {
        ConsoleProgram::write(console.root(), QStringLiteral("agreements.ini"), "[General]\n" + state);
    }

    ConsoleProgram console;
};
