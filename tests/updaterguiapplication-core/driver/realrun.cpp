/*
 * Composes the real edition and works its main window as a user would. actOutRun creates a
 * RunActor owned by the application, so qApp must exist by then. Its 50 ms timer calls step, which
 * looks at what is on screen and answers a dialog, presses Start, or reports the result and
 * presses Exit. Widgets are reached through the edition's own view classes, so this code has to be
 * linked with them.
 */
#include "realrun.h"

#include "../presenterfakes.h"
#include "composition/composeapplication.h"
#include "view/eulaview.h"
#include "view/orvview.h"
#include "view/updaterview.h"

#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "updateprocessor.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Null until the window is visible; step then simply waits for the next tick.
UpdaterView* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<UpdaterView*>(widget); view && view->isVisible())
            return view;
    }
    return nullptr;
}

// Tells when the progress panel is shown, however briefly.
class ShowWatcher : public QObject {
public:
    using QObject::QObject;
    // An event filter is used because the panel may appear and vanish between two ticks. The flag
    // limits the report to the first showing.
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
        // After 90 seconds the program still exits with code 0, so the "timed out" line is the
        // only sign of this case.
        if (m_clock.elapsed() > 90000) {
            say(QStringLiteral("timed out"));
            m_timer.stop();
            QCoreApplication::exit(0);
            return;
        }
        // Dialogs come first: while a modal one is open, the main window does not take input.
        if (answerAgreementDialog())
            return;
        UpdaterView* view = mainWindow();
        if (!view)
            return;
        if (!m_started) {
            if (!view->ui.CodeSucsesedWidget->isHidden())
                say(QStringLiteral("previous result: ") + view->ui.ReturnCodeDesc->text());
            // Installed before the click on Start, so that the first showing of the panel cannot
            // be missed.
            view->ui.LoadingUpdatesWidget->installEventFilter(new ShowWatcher(view));
            m_started = true;
            view->ui.ButtonStart->click();
            return;
        }
        // The run counts as ended only when the result line is shown and Start is back. The line
        // alone is not enough, since it may already show the previous result.
        if (view->ui.CodeSucsesedWidget->isHidden() || view->ui.ButtonStart->isHidden())
            return;
        // Stopped before Exit is clicked, so that no further tick reports the result again.
        m_timer.stop();
        say(QStringLiteral("result: ") + view->ui.ReturnCodeDesc->text());
        // Judged by the style sheet text: whatever lacks exactly this green is reported as red.
        say(QStringLiteral("result colour: ") +
            (view->ui.ReturnCodeDesc->styleSheet().contains(QLatin1String("rgb(27, 147, 87)")) ? "green"
                                                                                               : "red"));
        say(QStringLiteral("next start: ") + view->ui.ShedulerNextStart->text());
        const QString screenshot = QString::fromLocal8Bit(qgetenv("REPLIVO_WINDOW_SCREENSHOT"));
        if (!screenshot.isEmpty())
            view->grab().save(screenshot, "PNG");
        view->ui.ButtonExit->click();
    }

    // The agreement dialogs of the first start: the EULA dialog accepted, the Orv dialog declined.
    static bool answerAgreementDialog() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* eula = qobject_cast<EulaView*>(modal)) {
            say(QStringLiteral("eula dialog"));
            for (const char* box : {"checkboxEula", "checkboxPrivacyPolicy"}) {
                auto* check = eula->findChild<QCheckBox*>(box);
                // Clicks near the left edge at half height, for example at (6, 10) in a box 20
                // pixels high, to hit the check mark; the centre of a wide box may lie outside its
                // clickable part.
                QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
            }
            QTest::mouseClick(eula->findChild<QPushButton*>("buttonOk"), Qt::LeftButton);
            return true;
        }
        if (auto* orv = qobject_cast<OrvView*>(modal)) {
            say(QStringLiteral("orv dialog"));
            QTest::mouseClick(orv->findChild<QPushButton*>("buttonCancel"), Qt::LeftButton);
            return true;
        }
        return false;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_started = false;
};

} // namespace

void composeWithProcessor(QPlimbContainer& container) {
    composeApplication(container);
}

void actOutRun() {
    new RunActor(qApp);
}
