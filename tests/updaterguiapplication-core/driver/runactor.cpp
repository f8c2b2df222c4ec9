/*
 * Acts out a user's run on windows it knows only by class and object names. actOutRun creates a
 * RunActor owned by the application, and its 50 ms timer calls step, which answers an open dialog
 * first, then follows either the Start-to-Exit path or the tray path. m_started divides both paths
 * into a first action and the wait for its outcome. REPLIVO_ACTOR is read when the actor is
 * constructed, so it must be set before that.
 */
#include "runactor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Compares the exact class name, so a subclass does not match. qobject_cast to an edition class
// would compare meta-objects, which differ when the library carries its own copy of the class. A
// null object gives false.
bool isA(const QObject* object, const char* className) {
    return object && qstrcmp(object->metaObject()->className(), className) == 0;
}

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isA(widget, "UpdaterView") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// For widgets that must exist: a missing name ends the process through qFatal, so callers use the
// result unchecked. T should be a Qt class, as the lookup casts by meta-object.
template <typename T = QWidget>
T* part(QWidget* view, const char* name) {
    T* widget = view->findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

// Tells when the progress panel is shown, however briefly.
class ShowWatcher : public QObject {
public:
    using QObject::QObject;
    // Catches a panel that appears and vanishes between two ticks, which polling would miss; only
    // the first showing is reported.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && !seen) {
            seen = true;
            say(QStringLiteral("downloading mode"));
        }
        return false;
    }
    bool seen = false;
};

// The clicks of the run, step by step on a timer.
class RunActor : public QObject {
public:
    explicit RunActor(QObject* parent)
        : QObject(parent) {
        connect(&m_timer, &QTimer::timeout, this, &RunActor::step);
        m_timer.start(50);
        m_clock.start();
    }

private:
    void step() {
        // The 90 second limit does not apply to "tray-forever", which is meant to go on. The exit
        // code is 0 here too, so only the printed line tells of the timeout.
        if (m_clock.elapsed() > 90000 && !m_forever) {
            say(QStringLiteral("timed out"));
            m_timer.stop();
            QCoreApplication::exit(0);
            return;
        }
        // Comes before the tray branch, so dialogs are answered in that mode as well.
        if (answerAgreementDialog())
            return;
        if (m_tray) {
            stepInTheTray();
            return;
        }
        QWidget* view = mainWindow();
        if (!view)
            return;
        if (!m_started) {
            if (!part(view, "CodeSucsesedWidget")->isHidden())
                say(QStringLiteral("previous result: ") + part<QLabel>(view, "ReturnCodeDesc")->text());
            // The filter has to be in place before Start is clicked, or the first showing could go
            // unreported.
            part(view, "LoadingUpdatesWidget")->installEventFilter(new ShowWatcher(view));
            m_started = true;
            part<QAbstractButton>(view, "ButtonStart")->click();
            return;
        }
        // Both conditions are needed: a result line from an earlier run may be visible from the
        // beginning, so Start must be back as well.
        if (part(view, "CodeSucsesedWidget")->isHidden() ||
            part<QAbstractButton>(view, "ButtonStart")->isHidden())
            return;
        // No tick may follow the click on Exit, or the result would be reported twice.
        m_timer.stop();
        say(QStringLiteral("result: ") + part<QLabel>(view, "ReturnCodeDesc")->text());
        say(QStringLiteral("result colour: ") +
            (part<QLabel>(view, "ReturnCodeDesc")->styleSheet().contains(QLatin1String("rgb(27, 147, 87)"))
                 ? "green"
                 : "red"));
        say(QStringLiteral("next start: ") + part<QLabel>(view, "ShedulerNextStart")->text());
        const QString screenshot = QString::fromLocal8Bit(qgetenv("REPLIVO_WINDOW_SCREENSHOT"));
        if (!screenshot.isEmpty())
            view->grab().save(screenshot, "PNG");
        part<QAbstractButton>(view, "ButtonExit")->click();
    }

    // The window to the tray at once; Exit once something has brought it back.
    void stepInTheTray() {
        QWidget* view = mainWindow();
        // loopLevel is 0 before the main loop runs and 2 or more inside a nested one, such as that
        // of a dialog, so 1 means the main loop itself.
        if (!m_started) {
            // Only in the main loop: a start-up step that processes events may show the window later.
            if (!view || QThread::currentThread()->loopLevel() != 1)
                return;
            m_started = true;
            view->hide();
            say(QStringLiteral("in tray"));
            return;
        }
        // mainWindow finds only visible windows, so null here means that the window is still
        // hidden.
        if (!view)
            return;
        say(QStringLiteral("window back"));
        // The timer keeps running, so each return of the window gives another pair of "window
        // back" and "in tray" lines.
        if (m_forever) {
            view->hide();
            say(QStringLiteral("in tray"));
            return;
        }
        m_timer.stop();
        part<QAbstractButton>(view, "ButtonExit")->click();
    }

    // The agreement dialogs of the first start: the EULA dialog accepted, the Orv dialog declined.
    static bool answerAgreementDialog() {
        QWidget* modal = QApplication::activeModalWidget();
        // Without a modal window the pointer is null; isA and qobject_cast both accept that, and
        // the function returns false so that step goes on.
        if (QWidget* eula = modal; isA(eula, "EulaView")) {
            say(QStringLiteral("eula dialog"));
            for (const char* box : {"checkboxEula", "checkboxPrivacyPolicy"}) {
                auto* check = eula->findChild<QCheckBox*>(box);
                // Aims at the check mark near the left edge, since a click in the middle of a wide
                // check box may miss its clickable part.
                QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
            }
            QTest::mouseClick(eula->findChild<QPushButton*>("buttonOk"), Qt::LeftButton);
            return true;
        }
        if (QWidget* orv = modal; isA(orv, "OrvView")) {
            say(QStringLiteral("orv dialog"));
            QTest::mouseClick(orv->findChild<QPushButton*>("buttonCancel"), Qt::LeftButton);
            return true;
        }
        // QMessageBox belongs to the shared Qt library, so the cast works here, unlike for the
        // edition's own classes.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            say(QStringLiteral("box informative: ") + box->informativeText());
            box->button(QMessageBox::Ok)->click();
            return true;
        }
        return false;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_started = false;
    // Must be declared before m_tray, whose initialiser reads it. "tray-forever" sets both flags,
    // "tray" only m_tray, and an unset variable neither.
    const bool m_forever = qgetenv("REPLIVO_ACTOR") == "tray-forever";
    const bool m_tray = m_forever || qgetenv("REPLIVO_ACTOR") == "tray";
};

} // namespace

// The actor starts its timer at once, but nothing is clicked until events are processed. The
// application must already exist, as it becomes the parent that deletes the actor.
void actOutRun() {
    new RunActor(qApp);
}
