// A windowed edition for the tests: the edition's own entry (runGui) with its composition root, plus a
// main presenter and an update processor that act out the scenario named by REPLIVO_TEST_SCENARIO.
// It reports what happens as "key: value" lines on standard output, and answers every message box
// (after saving its screenshot to REPLIVO_SCREENSHOT, when set) from a timer that a startup function
// of the Qt application installs.
//
// Scenarios of the presenter: steps, wait (polls the single-instance byte), hold (does not), quit,
// loop-standard, loop-unknown, dialog-standard, startup-dialog, throw-iorange, throw-iorange-code, throw-oru,
// throw-standard, throw-unknown, messages. The scenario "compose" runs only the composition root and prints
// what it chose; "run" runs the real main presenter and update processor (driver/realrun.h).
#include "../segmentbyte.h"
#include "application/guientry.h"
#include "composition/composeapplication.h"
#include "presenter/iupdaterapplicationpresenter.h"
#include "realrun.h"
#include "view/view.h"

#include "../../application-core/fakeupdateprocessor.h"
#include "common/iorangeexception.h"
#include "common/iorangeexceptionwitherrorcode.h"
#include "configuration/iupdaterconfigurationfile.h"
#include "localization/ilocalizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "reports/ireportsmanager.h"
#include "reports/reportsmanager.h"
#include "rtl/exceptions.h"
#include "settings/componentsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSharedMemory>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// The flush after each line matters because standard output to a pipe is block-buffered: a line
// still in the buffer would be lost when qFatal or an uncaught exception ends the process.
void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString scenario() {
    return QString::fromLocal8Bit(qgetenv("REPLIVO_TEST_SCENARIO"));
}

// Reports and answers the first visible message box.
void answerMessageBoxes() {
    // Runs on every 20 ms tick. A modal box spins its own event loop, which still delivers the
    // timer, so a box is answered even while the code that opened it is blocked.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box || !box->isVisible())
            continue;
        say("box title: " + box->windowTitle());
        say("box text: " + box->text());
        say("box informative: " + box->informativeText());
        // Written in hexadecimal without a prefix: a box with the OK button alone gives 400, since
        // QMessageBox::Ok is 0x400.
        say("box buttons: " + QString::number(int(box->standardButtons()), 16));
        say(QString("box default is ok: ") +
            (box->defaultButton() == box->button(QMessageBox::Ok) ? "yes" : "no"));
        say(QString("box icon 48: ") +
            (box->windowIcon().availableSizes().contains(QSize(48, 48)) ? "yes" : "no"));
        const QString screenshot = QString::fromLocal8Bit(qgetenv("REPLIVO_SCREENSHOT"));
        if (!screenshot.isEmpty()) {
            // Pending layout and paint events are handled first, so that the grabbed picture and
            // the size printed below are those of the finished box.
            QCoreApplication::processEvents();
            box->grab().save(screenshot, "PNG");
            say(QString("box size: %1x%2").arg(box->width()).arg(box->height()));
        }
        // At most one box is answered per tick; another one waits for the next timeout. The click
        // comes last because it closes the box that the lines above read.
        box->button(QMessageBox::Ok)->click();
        return;
    }
}

// A post routine, which Qt calls from the destructor of the application object, so its line marks
// when teardown happens relative to the presenter and processor lines.
void onApplicationDestroyed() {
    say("application destroyed");
}

// A filter on the application object sees the events of other objects too. LanguageChange is also
// passed on to widgets, so the comparison with qApp keeps the report to the application's own
// event. Returning false lets the event go on to its receiver.
class LanguageChangeWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            say("language changed");
        return false;
    }
};

// Runs while the application object is being constructed, so it only sets things up: the timer
// fires later, once events are processed. The watcher and the timer have qApp as parent and are
// deleted with it.
void onApplicationCreated() {
    say("application created");
    qAddPostRoutine(onApplicationDestroyed);
    qApp->installEventFilter(new LanguageChangeWatcher(qApp));
    auto* answerer = new QTimer(qApp);
    QObject::connect(answerer, &QTimer::timeout, answerMessageBoxes);
    answerer->start(20);
    if (scenario() == "run")
        actOutRun();
}

} // namespace

// Registers the function during static initialisation, before main, so it takes effect for
// whichever application object is made, in runGui or in printComposition.
Q_COREAPP_STARTUP_FUNCTION(onApplicationCreated)

class TestUpdateProcessor : public StubUpdateProcessor {
    Q_OBJECT
public:
    // Q_INVOKABLE makes the constructor callable through the meta-object, without naming the class
    // at the place of creation.
    Q_INVOKABLE TestUpdateProcessor() = default;
    ~TestUpdateProcessor() override { say("processor deleted"); }
    void shutdown() override { say("processor shut down"); }
};

// The scenario is read once, at construction. Those that must fail or block during composition are
// acted out in the constructor, the others in run(). The window member is a QWidget, so a
// presenter may exist only while the QApplication does.
class TestPresenter : public IUpdaterApplicationPresenter {
    Q_OBJECT
public:
    Q_INVOKABLE TestPresenter(IUpdaterConfigurationModel* model, IReportsManager* reportsManager)
        : m_scenario(scenario()) {
        say("presenter constructed");
        say("catalogue products: " + QString::number(model->componentSettings()->components().size()));
        say(QString("font: %1 %2").arg(QApplication::font().family()).arg(QApplication::font().pixelSize()));
        if (auto* reports = qobject_cast<ReportsManager*>(reportsManager))
            connect(reports, &ReportsManager::appendedReport, [](QString line) { say("report: " + line); });
        // Last in the constructor, so that the lines above are already printed. When it throws,
        // the object was never completed, its destructor does not run and "presenter deleted" is
        // not printed.
        actOutConstruction();
    }
    ~TestPresenter() override { say("presenter deleted"); }

    // Only shows the window and schedules the scenario, then returns. The exits go through zero
    // timers because QCoreApplication::exit has no effect before the event loop has started.
    void run() override {
        m_window.show();
        say("run");
        if (m_scenario == "steps") {
            // The first timer ends the loop with code 3. The second can fire only if events are
            // processed again afterwards, so "second loop" shows that the loop was entered anew.
            QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
            QTimer::singleShot(100, [] {
                say("second loop");
                QCoreApplication::exit(0);
            });
        } else if (m_scenario == "wait" || m_scenario == "hold") {
            say("segment byte: " + QString::number(readSegmentByte()));
            // Only "wait" starts the poll and can end itself through pollSegment; "hold" schedules
            // no exit.
            if (m_scenario == "wait") {
                connect(&m_poll, &QTimer::timeout, this, &TestPresenter::pollSegment);
                m_poll.start(100);
            }
            say("running");
        } else if (m_scenario == "quit") {
            say("segment byte: " + QString::number(readSegmentByte()));
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        } else if (m_scenario == "loop-standard") {
            // The second timer proves that the loop survived the exception: had the throw ended
            // it, "still running" would not appear.
            QTimer::singleShot(0, [] { throw std::runtime_error("main loop failure"); });
            QTimer::singleShot(50, [] {
                say("still running");
                QCoreApplication::exit(0);
            });
        } else if (m_scenario == "loop-unknown") {
            // An int does not derive from std::exception, so only a catch-all handler takes it. No
            // later exit is scheduled here.
            QTimer::singleShot(0, [] { throw 42; });
        } else if (m_scenario == "dialog-standard") {
            QTimer::singleShot(0, [] {
                QDialog dialog;
                // No events are handled before View::executeDialog, so the throw comes while that
                // call runs. With the dialog as context, both timers are dropped if it is
                // destroyed first.
                QTimer::singleShot(0, &dialog, [] { throw std::runtime_error("dialog failure"); });
                QTimer::singleShot(50, &dialog, [&dialog] { dialog.accept(); });
                say("dialog returned: " + QString::number(View::executeDialog(&dialog)));
                QCoreApplication::exit(0);
            });
        }
    }

private:
    void actOutConstruction() {
        if (m_scenario == "startup-dialog") {
            QDialog dialog;
            // Unlike "dialog-standard", no timer accepts this dialog, so "after dialog" appears
            // only if executeDialog returns by itself after the failure.
            QTimer::singleShot(0, &dialog, [] { throw std::runtime_error("start-up failure"); });
            View::executeDialog(&dialog);
            say("after dialog");
        } else if (m_scenario == "throw-iorange") {
            static const char message[] = "EULA and Privacy Policy file not found in application directory";
            static const char file[] = "license.txt";
            // Text is passed as begin and end pointers, the end being the terminating null, which
            // is left out. The arrays are static, so the pointers stay valid while the exception
            // leaves this function.
            throw IORangeException(message, message + std::strlen(message), file, file + std::strlen(file));
        } else if (m_scenario == "throw-iorange-code") {
            static const char message[] = "Cannot open EULA and Privacy Policy file";
            static const char file[] = "license.txt";
            throw IORangeExceptionWithErrorCode(message, message + std::strlen(message), file,
                                                file + std::strlen(file), 5);
        } else if (m_scenario == "throw-oru") {
            // The text ends in a non-ASCII letter, written as an escape so that the encoding of
            // the source does not matter; it shows whether the message keeps its characters.
            oru::ThrowSystemException("updaterapplicationpresenter", 77, 0x80000045,
                                      u"Can't access agreements \u00e4");
        } else if (m_scenario == "throw-standard") {
            throw std::runtime_error("standard failure");
        } else if (m_scenario == "throw-unknown") {
            throw 42;
        } else if (m_scenario == "messages") {
            // One message of each severity, in rising order. qFatal must stay last because it ends
            // the process.
            qDebug("debug line");
            qInfo("info line");
            qWarning("warning line");
            qCritical("critical line");
            qFatal("fatal line");
        }
    }

    // The running instance's side of the single-instance byte, as the main presenter polls it.
    static int readSegmentByte() { return segmentByte(); }

    // Called every 100 ms in "wait". Without a segment to attach to, the tick does nothing and the
    // next one tries again. The local object detaches when the function returns.
    void pollSegment() {
        QSharedMemory segment(QStringLiteral("UPDATER_UPD"));
        if (!segment.attach(QSharedMemory::ReadWrite))
            return;
        // Reading and clearing happen under one lock, so a request written by another process
        // between the two steps is not lost. A byte of 1 gives one "restore" and becomes 0; a byte
        // of 0 changes nothing.
        segment.lock();
        char* byte = static_cast<char*>(segment.data());
        const bool restore = *byte != 0;
        *byte = 0;
        segment.unlock();
        if (restore) {
            say("restore");
            QCoreApplication::exit(0);
        }
    }

    QString m_scenario;
    QWidget m_window;
    QTimer m_poll;
};

namespace {

// The first bridge function supplies the test processor as a singleton, the second registers
// nothing. The presenter is registered after composeApplication has filled the container.
void composeForTests(QPlimbContainer& container) {
    const BridgeRegistrations bridge{[](QPlimbContainer& into) {
                                         into.registerType<IUpdateProcessor, TestUpdateProcessor>(
                                             Lifestyle(LifestyleSingleton));
                                     },
                                     [](QPlimbContainer&) {}};
    composeApplication(container, bridge);
    container.registerType<IUpdaterApplicationPresenter, TestPresenter>();
}

// The composition root alone: which catalogue classes it chose and what they read.
int printComposition(int argc, char** argv) {
    // The order of declaration matters: the pointers are released before the container, and the
    // container goes before the application. No event loop is started.
    QApplication application(argc, argv);
    QPlimbContainer container;
    composeApplication(container);
    QPlimbPointer<IUpdaterConfigurationFile> configurationFile(&container, "*");
    QPlimbPointer<ILocalizationManager> localizationManager(&container, "*");
    say(QString("configuration file: ") + configurationFile->metaObject()->className());
    say(QString("localization manager: ") + localizationManager->metaObject()->className());
    for (const PageRecord& page : configurationFile->pages())
        say("page: " + page.name);
    say("products text: " + localizationManager->text("Workstations", ""));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (scenario() == "compose")
        return printComposition(argc, argv);
    if (scenario() == "run")
        return runGui(argc, argv, composeWithProcessor);
    // Other values, also an unset variable, end up here; a name that TestPresenter does not know
    // only shows its window.
    return runGui(argc, argv, composeForTests);
}

#include "guidriver.moc"
