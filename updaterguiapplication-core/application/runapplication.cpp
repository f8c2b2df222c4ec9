#include "application/runapplication.h"

#include "anytag.h"
#include "application/fatalerror.h"
#include "application/guiapplication.h"
#include "application/guiresources.h"
#include "application/pendingexception.h"
#include "presenter/iupdaterapplicationpresenter.h"

#include "configuration/iupdaterconfigurationloader.h"
#include "localization/ilocalizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "resolvingdependenciesexception.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QFont>
#include <QTranslator>

#include <memory>
#include <optional>

namespace {

// What the run holds between the composition and the teardown, declared in the order of creation; the
// teardown releases it in the order the edition requires (not simply the reverse).
struct RunObjects {
    std::optional<QPlimbPointer<ILocalizationManager>> localizationManager;
    std::unique_ptr<QTranslator> translator;
    std::optional<QPlimbPointer<IUpdaterConfigurationLoader>> loader;
    std::optional<QPlimbPointer<IUpdaterConfigurationModel>> model;
    std::optional<QPlimbPointer<IUpdaterApplicationPresenter>> presenter;
    std::optional<QPlimbPointer<IUpdateProcessor>> processor;

    void tearDown() {
        processor.reset();
        presenter.reset(); // transient: deleted here, and with it its sub-presenters
        model.reset();
        loader.reset();
        translator.reset();
        localizationManager.reset();
    }
};

void runSteps(GuiApplication& application, QPlimbContainer& container, ComposeFunction compose,
              RunObjects& run) {
    compose(container);
    registerGuiResources();

    run.localizationManager.emplace(&container, anyTag());
    run.translator = std::make_unique<QTranslator>();
    const QString language = (*run.localizationManager)->language();
    if (run.translator->load(QStringLiteral("qt_") + language, QCoreApplication::applicationDirPath()))
        QCoreApplication::installTranslator(run.translator.get());

    run.loader.emplace(&container, anyTag());
    run.model.emplace(&container, anyTag());
    (*run.loader)->load(run.model->data());

    run.presenter.emplace(&container, anyTag());
    rethrowPendingException(); // one kept from a dialog of the presenter's construction
    if (run.presenter->isNull())
        throw ResolvingDependenciesException("The object registered as 'IUpdaterApplicationPresenter' "
                                             "is not an IUpdaterApplicationPresenter");
    (*run.presenter)->run();
    rethrowPendingException();

    application.setMainLoopRunning(true);
    while (QApplication::exec() != 0) {
    }
    application.setMainLoopRunning(false);
    rethrowPendingException(); // one that ended the main loop

    // The update processor unsubscribes from the engine, stops the agreements timer, flushes the
    // statistics and shuts its locator down before anything is torn down.
    run.processor.emplace(&container, anyTag());
    (*run.processor)->shutdown();
}

void runWithApplication(int argc, char** argv, ComposeFunction compose) {
    GuiApplication application(argc, argv);
    QPlimbContainer container;
    application.setContainer(&container);

    auto font = std::make_unique<QFont>(QStringLiteral("Tahoma"), 12);
    font->setFamily(QStringLiteral("MS Shell Dlg 2"));
    font->setPixelSize(12);
    QApplication::setFont(*font);

    RunObjects run;
    try {
        runSteps(application, container, compose, run);
    } catch (...) {
        application.setMainLoopRunning(false);
        try {
            showFatalError(currentExceptionText());
        } catch (...) {
            // Nothing is left to tell the user with; the run still ends in order.
        }
    }
    run.tearDown();
    font.reset();
    // The container, then the application, end with this scope.
}

} // namespace

void runApplication(int argc, char** argv, ComposeFunction compose) {
    try {
        runWithApplication(argc, argv, compose);
    } catch (...) {
        // The application, the container or the font could not be made: there is nothing to show the
        // error with.
    }
}
