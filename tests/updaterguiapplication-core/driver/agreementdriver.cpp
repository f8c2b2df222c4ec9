// The windowed edition for the agreement dialogs' tests: its own entry (runGui) and composition root,
// with the real main presenter, update processor and stand-in modules of the program folder (the whole
// composition root). The main presenter's construction runs the
// EULA dialog when a fact is missing and then the Orv dialog when no decision is recorded.
//
// The user's answers come from REPLIVO_EULA_ACTIONS and REPLIVO_ORV_ACTIONS, comma-separated, applied
// one at a time to the dialog on screen: "eula", "privacy" and "orv" click a check box, "ok" and
// "cancel" a button, "close" closes the window (its close button), "escape" and "return" press Escape
// and Return where the dialog has its focus, and "closeView" calls the slot of that name. Once the main
// window shows, it is reported and Exit is clicked. What happens is printed as lines on standard output
// ("eula shown", "eula: <step>", "orv shown", "orv: <step>", "main window"); a message box is reported ("box
// informative: <text>") and answered.

#include "application/guientry.h"
#include "composition/composeapplication.h"
#include "view/eulaview.h"
#include "view/orvview.h"
#include "view/updaterview.h"

#include "qplimbcontainer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QStringList actions(const char* variable) {
    return QString::fromLocal8Bit(qgetenv(variable)).split(',', Qt::SkipEmptyParts);
}

// The next answer to the window on screen, one per tick.
class User : public QObject {
public:
    User()
        : m_eula(actions("REPLIVO_EULA_ACTIONS"))
        , m_orv(actions("REPLIVO_ORV_ACTIONS")) {
        connect(&m_timer, &QTimer::timeout, this, &User::tick);
        m_timer.start(20);
    }

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            say("box informative: " + box->informativeText());
            box->button(QMessageBox::Ok)->click();
        } else if (auto* eula = qobject_cast<EulaView*>(modal)) {
            answer(eula, "eula", m_eula);
        } else if (auto* orv = qobject_cast<OrvView*>(modal)) {
            answer(orv, "orv", m_orv);
        } else if (!modal) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* view = qobject_cast<UpdaterView*>(widget); view && view->isVisible()) {
                    say("main window");
                    m_timer.stop();
                    view->ui.ButtonExit->click();
                    return;
                }
            }
        }
    }

    void answer(QDialog* dialog, const QString& name, QStringList& steps) {
        if (m_shown != dialog) {
            m_shown = dialog;
            say(name + " shown");
        }
        if (steps.isEmpty())
            return;
        const QString step = steps.takeFirst();
        say(name + ": " + step);
        if (step == "eula" || step == "privacy" || step == "orv") {
            const QString box = step == "eula"      ? "checkboxEula"
                                : step == "privacy" ? "checkboxPrivacyPolicy"
                                                    : "checkboxOrv";
            auto* check = dialog->findChild<QCheckBox*>(box);
            QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
        } else if (step == "ok" || step == "cancel") {
            QTest::mouseClick(dialog->findChild<QPushButton*>(step == "ok" ? "buttonOk" : "buttonCancel"),
                              Qt::LeftButton);
        } else if (step == "close") {
            dialog->close();
        } else if (step == "escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (step == "return") {
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return);
        } else if (step == "closeView") {
            QMetaObject::invokeMethod(dialog, "closeView");
        }
    }

    QStringList m_eula;
    QStringList m_orv;
    QDialog* m_shown = nullptr;
    QTimer m_timer;
};

// The user is there from the start of the application (a message box may come before any dialog).
void onApplicationCreated() {
    (new User)->setParent(qApp);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(onApplicationCreated)

int main(int argc, char** argv) {
    return runGui(argc, argv, composeApplication);
}
