// A real X display for a test: Xvfb on a display number it picks itself (-displayfd), with the window
// manager openbox, both ended with the session; xdotool for the user's keys and clicks; screenshots of
// a window through the test's own connection to the display (the test program runs Qt on it).
#pragma once

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

class XSession {
public:
    /// The Debian packages of the programs it runs (scripts/test.sh installs them).
    static constexpr const char* packages = "xvfb, openbox and xdotool";

    /// Whether Xvfb, openbox and xdotool are installed.
    static bool available() {
        for (const char* program : {"Xvfb", "openbox", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                return false;
        return true;
    }

    /// Starts the server and the window manager; display() is empty when either did not come up.
    XSession() {
        if (!m_home.isValid())
            return;
        // Xvfb writes the display number it took to the descriptor once it accepts clients.
        const QString numberFile = m_home.filePath("display");
        m_server.start(
            "/bin/sh",
            {"-c", "exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>\"$0\"", numberFile});
        if (!m_server.waitForStarted(10000))
            return;
        QString number;
        const bool written = QTest::qWaitFor(
            [&] {
                QFile file(numberFile);
                if (file.open(QIODevice::ReadOnly))
                    number = QString::fromLatin1(file.readAll());
                return number.endsWith('\n') || m_server.state() != QProcess::Running;
            },
            20000);
        if (!written || !number.endsWith('\n'))
            return;
        m_display = QStringLiteral(":") + number.trimmed();
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert("DISPLAY", m_display);
        m_environment.insert("HOME", m_home.filePath("home"));
        QDir().mkpath(m_home.filePath("home"));

        m_windowManager.setProcessEnvironment(environment());
        m_windowManager.start("openbox", {"--sm-disable"});
        // The window manager is there once it has announced its desktops on the root window.
        const bool managed =
            m_windowManager.waitForStarted(10000) && QTest::qWaitFor(
                                                         [this] {
                                                             QString desktops;
                                                             xdotool({"get_num_desktops"}, &desktops);
                                                             return desktops.toInt() > 0;
                                                         },
                                                         20000);
        if (!managed)
            m_display.clear();
    }

    ~XSession() {
        for (QProcess* process : {&m_windowManager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    /// ":<n>", or empty when the session did not start.
    QString display() const { return m_display; }

    /// The environment of a program on the display, with a HOME of the session's own.
    QProcessEnvironment environment() const { return m_environment; }

    /// Runs xdotool with the arguments; true when it succeeded, with what it printed (trimmed) in output.
    bool xdotool(const QStringList& arguments, QString* output = nullptr) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start("xdotool", arguments);
        const bool done =
            tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
        return done;
    }

    /// The id of the first visible window whose title is exactly `title`, or empty.
    QString window(const QString& title) const {
        QString found;
        xdotool({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"}, &found);
        return found.section('\n', 0, 0);
    }

    /// Gives the window the keyboard focus and presses the keys (xdotool key names) one after the other,
    /// as input of the X server's own.
    bool keys(const QString& window, const QStringList& names) const {
        // Through the window manager, or straight from the server should the manager not answer.
        const bool focused =
            xdotool({"windowactivate", "--sync", window}) || xdotool({"windowfocus", "--sync", window});
        return focused && xdotool(QStringList{"key", "--clearmodifiers", "--delay", "50"} + names);
    }

    /// A click of the first button at the point of the window (in the window's own coordinates).
    bool click(const QString& window, const QPoint& point) const {
        return xdotool({"mousemove", "--window", window, QString::number(point.x()),
                        QString::number(point.y()), "click", "1"});
    }

    /// What the window shows, from the display itself.
    static QPixmap grab(const QString& window) {
        return QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong()));
    }

private:
    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QProcessEnvironment m_environment;
};
