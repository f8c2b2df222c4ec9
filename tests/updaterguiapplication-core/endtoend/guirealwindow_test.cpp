// The installed replivo-gui in a real X window: Xvfb with the window manager openbox, the user's keys and
// clicks from xdotool, a HOME and a TMPDIR of the case's own. The licence dialog is answered with the
// keyboard (Return first does nothing, then both boxes ticked and Return), the Orv dialog is declined
// (Return first records nothing, then Cancel is clicked), the product dialog shows every name whole or
// cut with an ellipsis on both pages, a mirror of a generated folder source runs to the green result
// line, the report window opens on its last line, and Exit ends the program with 0. A screenshot of each
// window is saved (screenshots/gui/real_*.png). What the windows show comes from a watcher preloaded
// into the launcher (driver/windowinspector.cpp), which never acts itself.
#include "../agreementslocator.h"
#include "../foldermirror.h"
#include "../programfolder.h"
#include "../screenshot.h"
#include "xsession.h"

#include <QGuiApplication>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The launcher's standard output as it comes, and waits for its lines that end early when the program
// has ended.
class ProgramLines {
public:
    explicit ProgramLines(QProcess& program)
        : m_program(program) {}

    /// Waits (at most `seconds`) until a line equal to `line` (or, with a trailing "*", starting with the
    /// rest) has come; false when it did not, or when the program ended first.
    bool waitFor(const QString& line, int seconds = 30) {
        return QTest::qWaitFor(
                   [&] {
                       read();
                       return contains(line) || m_program.state() == QProcess::NotRunning;
                   },
                   seconds * 1000) &&
               contains(line);
    }

    bool contains(const QString& line) const {
        const bool prefix = line.endsWith('*');
        for (const QString& seen : lines)
            if (prefix ? seen.startsWith(line.chopped(1)) : seen == line)
                return true;
        return false;
    }

    /// The centre of the window's button, in the window's coordinates, once the watcher has told it.
    QPoint at(const QString& window, const QString& button) {
        const QString prefix = "at " + window + "/" + button + ": ";
        waitFor(prefix + "*", 10);
        for (const QString& seen : qAsConst(lines))
            if (seen.startsWith(prefix)) {
                const QStringList xy = seen.mid(prefix.size()).split(' ');
                return QPoint(xy.value(0).toInt(), xy.value(1).toInt());
            }
        ADD_FAILURE() << "no position of " << qPrintable(window + "/" + button);
        return QPoint();
    }

    /// What the program printed and how it stands, for a failure's message.
    std::string story() {
        read();
        m_errors += QString::fromUtf8(m_program.readAllStandardError());
        QString text = lines.join('\n') + QStringLiteral("\n-- standard error:\n") + m_errors;
        if (m_program.state() == QProcess::NotRunning)
            text += QStringLiteral("\n(ended with %1)").arg(m_program.exitCode());
        return text.toStdString();
    }

    QStringList lines;

private:
    void read() {
        m_program.waitForReadyRead(20);
        while (m_program.canReadLine())
            lines << QString::fromUtf8(m_program.readLine()).trimmed();
    }

    QProcess& m_program;
    QString m_errors;
};

class RealWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!XSession::available())
            return;
        session = new XSession;
        if (session->display().isEmpty())
            return;
        // The test's own connection to the display, for the screenshots.
        qputenv("DISPLAY", session->display().toLocal8Bit());
        static int argc = 3;
        static char name[] = "gui_real_window_tests", option[] = "-platform", platform[] = "xcb";
        static char* argv[] = {name, option, platform, nullptr};
        application = new QGuiApplication(argc, argv);
    }

    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
        delete session;
        session = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(XSession::available())
            << "the real-window test needs " << XSession::packages << " (scripts/test.sh installs them)";
        ASSERT_FALSE(session->display().isEmpty()) << "Xvfb or openbox did not start";
    }

    /// The id of the program's window with the title once it is mapped (at most 30 s); empty when it did
    /// not come or the program ended.
    QString windowOf(const QString& title, const QProcess& program) const {
        QString window;
        const bool found = QTest::qWaitFor(
            [&] {
                window = session->window(title);
                return !window.isEmpty() || program.state() == QProcess::NotRunning;
            },
            30000);
        return found ? window : QString();
    }

    /// Saves what the window shows once two grabs in a row are the same (it is drawn).
    static void screenshot(const QString& window, const QString& name) {
        QImage last;
        QImage shot;
        const bool drawn = QTest::qWaitFor(
            [&] {
                last = shot;
                shot = XSession::grab(window).toImage();
                return !shot.isNull() && shot == last;
            },
            5000);
        EXPECT_TRUE(drawn) << qPrintable(name);
        EXPECT_TRUE(shot.save(screenshotPath("real_" + name), "PNG")) << qPrintable(name);
    }

    static XSession* session;
    static QGuiApplication* application;
};

XSession* RealWindow::session = nullptr;
QGuiApplication* RealWindow::application = nullptr;

TEST_F(RealWindow, KeyboardAgreementsProductNamesARunTheReportAndExit) {
    ProgramFolder folder(GUI_INSTALLED_DRIVER);
    folder.copyFolder(GUI_PROGRAM_DIR);
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    for (const char* name : {"home", "tmp", "runtime"})
        QDir(outside.path()).mkpath(name);
    QFile::setPermissions(outside.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const FolderMirror source(folder, 23);
    // The run appends to the report of earlier runs, longer than the report window.
    {
        QSettings settings(folder.filePath("updater.ini"), QSettings::IniFormat);
        settings.setValue("ReportSettings/AppendToPreviousFile", true);
    }
    QByteArray earlier;
    for (int i = 1; i <= 80; ++i)
        earlier += "[26 Dec 2026 09:00:00] An earlier run's line " + QByteArray::number(i) + "\n";
    folder.write("report.txt", earlier);
    folder.setVariable("HOME", outside.filePath("home"));
    folder.setVariable("TMPDIR", outside.filePath("tmp"));
    folder.setVariable("XDG_RUNTIME_DIR", outside.filePath("runtime"));
    folder.setVariable("DISPLAY", session->display());
    folder.setVariable("QT_QPA_PLATFORM", "xcb");
    folder.setVariable("LD_PRELOAD", GUI_WINDOW_INSPECTOR);
    // The sanitizer build's runtime would refuse a preloaded library ahead of it; the full unwinder
    // follows a leak through the X and D-Bus client libraries (built without frame pointers) to the
    // library that holds it.
    folder.setVariable("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") +
                                           ":verify_asan_link_order=0:fast_unwind_on_malloc=0");
    const std::unique_ptr<QProcess> program = folder.start(QString(), QString(), "replivo-gui");
    ProgramLines seen(*program);

    // The licence dialog, with the keyboard: Return while OK is disabled does nothing (the program goes
    // on), then Tab and Space tick each box and Return accepts.
    const QString eula = windowOf("End-user licence agreement", *program);
    ASSERT_FALSE(eula.isEmpty()) << seen.story();
    ASSERT_TRUE(seen.waitFor("enabled: EulaView/buttonOk: false")) << seen.story();
    screenshot(eula, "eula_unticked");
    ASSERT_TRUE(session->keys(eula, {"Return", "Tab", "space", "Tab", "space"}));
    ASSERT_TRUE(seen.waitFor("enabled: EulaView/buttonOk: true")) << seen.story();
    screenshot(eula, "eula_ticked");
    ASSERT_TRUE(session->keys(eula, {"Return"}));
    ASSERT_TRUE(seen.waitFor("hidden: EulaView")) << seen.story();

    // The Orv dialog: Return with the box unticked records nothing and leaves it open (the Tab after it
    // still reaches the dialog's box); then a click on Cancel declines.
    const QString orv = windowOf("Orv statistics network", *program);
    ASSERT_FALSE(orv.isEmpty()) << seen.story();
    ASSERT_TRUE(seen.waitFor("shown: OrvView")) << seen.story();
    screenshot(orv, "orv");
    ASSERT_TRUE(session->keys(orv, {"Return", "Tab"}));
    ASSERT_TRUE(seen.waitFor("focus: checkboxOrv")) << seen.story();
    EXPECT_FALSE(seen.contains("hidden: OrvView")) << seen.story();
    EXPECT_FALSE(AgreementsLocator(folder.filePath("Data")).state().orvWasSet);
    ASSERT_TRUE(session->click(orv, seen.at("OrvView", "buttonCancel")));
    ASSERT_TRUE(seen.waitFor("hidden: OrvView")) << seen.story();

    // The main window and the product dialog, both pages.
    const QString main = windowOf("Replivo", *program);
    ASSERT_FALSE(main.isEmpty()) << seen.story();
    ASSERT_TRUE(seen.waitFor("shown: UpdaterView")) << seen.story();
    screenshot(main, "main_window");
    ASSERT_TRUE(session->click(main, seen.at("UpdaterView", "ButtonViewSelectApplicatoins")));
    const QString products = windowOf("Products", *program);
    ASSERT_FALSE(products.isEmpty()) << seen.story();
    for (const char* name :
         {"Harborline Endpoint 11", "Harborline Endpoint 11 (AES-256 build)", "Quillgate Shell 3.2"})
        EXPECT_TRUE(seen.waitFor(QStringLiteral("product: %1: fits").arg(name), 10)) << name << "\n"
                                                                                     << seen.story();
    screenshot(products, "products_workstations");
    ASSERT_TRUE(session->click(products, seen.at("ApplicationsView", "Servers")));
    for (const char* name : {"Mistral Mail Gateway 5.0", "Mistral Web Gateway 2.4", "Cobalt File Guard 8"})
        EXPECT_TRUE(seen.waitFor(QStringLiteral("product: %1: fits").arg(name), 10)) << name << "\n"
                                                                                     << seen.story();
    screenshot(products, "products_servers");
    ASSERT_TRUE(session->keys(products, {"Escape"}));
    ASSERT_TRUE(seen.waitFor("hidden: ApplicationsView")) << seen.story();

    // A run to the green result line, and its report on its last line.
    ASSERT_TRUE(session->click(main, seen.at("UpdaterView", "ButtonStart")));
    ASSERT_TRUE(seen.waitFor("result: *", 90)) << seen.story();
    EXPECT_TRUE(seen.contains("result: Retranslation successful")) << seen.story();
    EXPECT_TRUE(seen.waitFor("result colour: *", 10) && seen.contains("result colour: green"))
        << seen.story();
    screenshot(main, "main_window_result");
    ASSERT_TRUE(session->click(main, seen.at("UpdaterView", "ButtonLogWindowLink")));
    const QString report = windowOf("Report", *program);
    ASSERT_FALSE(report.isEmpty()) << seen.story();
    EXPECT_TRUE(seen.waitFor("report end on screen: yes", 10)) << seen.story();
    screenshot(report, "report");
    ASSERT_TRUE(session->keys(report, {"Return"}));
    ASSERT_TRUE(seen.waitFor("hidden: ReportView")) << seen.story();

    ASSERT_TRUE(session->click(main, seen.at("UpdaterView", "ButtonExit")));
    ASSERT_TRUE(program->waitForFinished(30000)) << seen.story();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << seen.story() << program->readAllStandardError().toStdString();

    const AgreementsState state = AgreementsLocator(folder.filePath("Data")).state();
    EXPECT_TRUE(state.eula && state.privacyPolicy && state.orvWasSet);
    EXPECT_FALSE(state.orv);
    EXPECT_EQ(QSettings(folder.filePath("updater.ini"), QSettings::IniFormat)
                  .value("AgreementSettings/AgreedWithOrv")
                  .toString(),
              "false");
    EXPECT_EQ(source.mirrored(), source.published());
}

} // namespace
