// A windowed edition for the agreement dialogs' tests: the edition's own entry (runGui) and composition
// root with the dialogs' rows, an update processor whose locator holds a real agreements record in the
// program folder's "Data", and a main presenter that checks the agreements at its construction as the
// edition's main presenter does (the EULA dialog when a fact is missing, then the Orv dialog when no
// decision is recorded).
//
// The user's answers come from REPLIVO_EULA_ACTIONS and REPLIVO_ORV_ACTIONS, comma-separated, applied
// one at a time to the dialog on screen: "eula", "privacy" and "orv" click a check box, "ok" and
// "cancel" a button, "close" closes the window (its close button), "escape" presses Escape and
// "closeView" calls the slot of that name. What happens is printed as lines on standard output; a
// message box is reported ("box informative: <text>") and answered.
#include "../agreementslocator.h"
#include "../dialogrows.h"

#include "application/guientry.h"
#include "composition/composeapplication.h"
#include "presenter/iupdaterapplicationpresenter.h"

#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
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

// The next answer to the dialog on screen, one per tick.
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
        }
    }

    void answer(QDialog* dialog, const QString& name, QStringList& steps) {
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
        } else if (step == "closeView") {
            QMetaObject::invokeMethod(dialog, "closeView");
        }
    }

    QStringList m_eula;
    QStringList m_orv;
    QTimer m_timer;
};

// The user is there from the start of the application (a message box may come before any dialog).
void onApplicationCreated() {
    (new User)->setParent(qApp);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(onApplicationCreated)

class CheckingPresenter : public IUpdaterApplicationPresenter {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CheckingPresenter(QPlimbContainer* container)
        : m_eula(container, "*")
        , m_orv(container, "*") {
        say("dialogs built");
        QPlimbPointer<IUpdateProcessor> processor(container, "*");
        oru::objptr_t<IReplivoAgreements> record;
        oru::GetInterface(processor->GetServiceLocator(), 0, record);
        bool eula = false;
        bool privacyPolicy = false;
        record->GetEula(&eula);
        record->GetPrivacyPolicy(&privacyPolicy);
        if (!eula || !privacyPolicy) {
            say("eula shown");
            m_eula->run();
            say("after eula");
        }
        bool orvWasSet = false;
        record->GetOrvWasSet(&orvWasSet);
        if (!orvWasSet) {
            say("orv shown");
            m_orv->run();
            say("after orv");
        }
    }

    void run() override {
        say("run");
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }

private:
    QPlimbPointer<IEulaPresenter> m_eula;
    QPlimbPointer<IOrvPresenter> m_orv;
};

namespace {

void composeForAgreements(QPlimbContainer& container) {
    composeApplication(container);
    registerAgreementAndAboutDialogs(container);
    container.registerType<IUpdaterApplicationPresenter, CheckingPresenter>();
    const QString data = QCoreApplication::applicationDirPath() + "/Data";
    QDir().mkpath(data);
    container.registerInstance<IUpdateProcessor, AgreementsProcessor>(new AgreementsProcessor(data),
                                                                      QString());
}

} // namespace

int main(int argc, char** argv) {
    return runGui(argc, argv, composeForAgreements);
}

#include "agreementdriver.moc"
