#include "realrun.h"

#include "../presenterfakes.h"
#include "composition/composeapplication.h"
#include "view/updaterview.h"

#include "agreements_processor.h"
#include "ireplivo_agreements.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "rtl/service_locator.h"
#include "updateprocessor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

oru::objptr_t<IReplivoAgreements> agreementsOf(QPlimbContainer* container) {
    QPlimbPointer<IUpdateProcessor> processor(container, QStringLiteral("*"));
    oru::objptr_t<IReplivoAgreements> agreements;
    oru::GetInterface(processor->GetServiceLocator(), 0, agreements);
    return agreements;
}

} // namespace

/// Accepts both facts, as the dialog's OK does.
class AcceptingEulaPresenter : public IEulaPresenter {
    Q_OBJECT
public:
    Q_INVOKABLE explicit AcceptingEulaPresenter(QPlimbContainer* container)
        : m_container(container) {}
    void run() override {
        say(QStringLiteral("eula dialog"));
        if (oru::objptr_t<IReplivoAgreements> agreements = agreementsOf(m_container)) {
            agreements->SetEula(true);
            agreements->SetPrivacyPolicy(true);
        }
    }

private:
    QPlimbContainer* m_container;
};

/// Records a declined Orv decision, as the dialog's Cancel does.
class DecliningOrvPresenter : public IOrvPresenter {
    Q_OBJECT
public:
    Q_INVOKABLE explicit DecliningOrvPresenter(QPlimbContainer* container)
        : m_container(container) {}
    void run() override {
        say(QStringLiteral("orv dialog"));
        if (oru::objptr_t<IReplivoAgreements> agreements = agreementsOf(m_container)) {
            agreements->SetOrvWasSet(true);
            agreements->SetOrv(false);
        }
    }

private:
    QPlimbContainer* m_container;
};

namespace {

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
        if (m_clock.elapsed() > 90000) {
            say(QStringLiteral("timed out"));
            m_timer.stop();
            QCoreApplication::exit(0);
            return;
        }
        UpdaterView* view = mainWindow();
        if (!view)
            return;
        if (!m_started) {
            if (!view->ui.CodeSucsesedWidget->isHidden())
                say(QStringLiteral("previous result: ") + view->ui.ReturnCodeDesc->text());
            view->ui.LoadingUpdatesWidget->installEventFilter(new ShowWatcher(view));
            m_started = true;
            view->ui.ButtonStart->click();
            return;
        }
        if (view->ui.CodeSucsesedWidget->isHidden() || view->ui.ButtonStart->isHidden())
            return;
        m_timer.stop();
        say(QStringLiteral("result: ") + view->ui.ReturnCodeDesc->text());
        say(QStringLiteral("result colour: ") +
            (view->ui.ReturnCodeDesc->styleSheet().contains(QLatin1String("rgb(27, 147, 87)")) ? "green"
                                                                                               : "red"));
        say(QStringLiteral("next start: ") + view->ui.ShedulerNextStart->text());
        const QString screenshot = QString::fromLocal8Bit(qgetenv("REPLIVO_WINDOW_SCREENSHOT"));
        if (!screenshot.isEmpty())
            view->grab().save(screenshot, "PNG");
        view->ui.ButtonExit->click();
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_started = false;
};

} // namespace

void composeWithProcessor(QPlimbContainer& container) {
    composeApplication(container);
    // The schedule and settings dialogs are the composition root's own.
    container.registerType<IApplicationsPresenter, FakeApplicationsPresenter>();
    container.registerType<IReportPresenter, FakeReportPresenter>();
    container.registerType<IAboutPresenter, FakeAboutPresenter>();
    container.registerType<IEulaPresenter, AcceptingEulaPresenter>();
    container.registerType<IOrvPresenter, DecliningOrvPresenter>();
    // The rows of the update processor and the agreements processor, which the edition's composition
    // root does not make yet.
    container.registerType<IUpdateProcessor, UpdateProcessor>(Lifestyle(LifestyleSingleton));
    container.registerInstance<licensing_init::IAgreementsProcessor, licensing_init::AgreementsProcessor>(
        new licensing_init::AgreementsProcessor(), QString());
}

void actOutRun() {
    new RunActor(qApp);
}

#include "realrun.moc"
