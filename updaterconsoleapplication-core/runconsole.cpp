/*
 * Carries one console run from the type registration to the exit code. The presenter parses the
 * options first, since the configuration path, the request and the output mode all come from them.
 * Then the agreements are obtained, the signals are connected and the request is built, and an
 * event loop waits while the processor works. The processor's signals leave the result text and
 * code in the presenter, which are read after the loop has ended. Exceptions from any of these
 * steps meet in runConsole, which prints them.
 */
#include "runconsole.h"

#include "anytag.h"
#include "consolecomposition.h"
#include "consoleoutput.h"
#include "updaterconsolepresenter.h"
#include "updatestartwatcher.h"

#include "common/ioexception.h"
#include "common/runtimeinitializationexception.h"
#include "configuration/iupdatableconfigmanager.h"
#include "platform/heap.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "reports/ireportsmanager.h"
#include "rtl/exceptions.h"
#include "rtl/text_conversion.h"
#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "updateobjects/iupdateobjectmanager.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QEventLoop>
#include <QFileInfo>

#include <new>
#include <typeinfo>

namespace {

// Qt's string-based connection; a failed one raises RuntimeInitializationException with the slot's text.
void connectOrThrow(const QObject* sender, const char* signal, const QObject* receiver, const char* slot,
                    Qt::ConnectionType type = Qt::AutoConnection) {
    // The SLOT macro puts the digit 1 before the signature, so a failed connection to quit()
    // carries the text "1quit()".
    if (!QObject::connect(sender, signal, receiver, slot, type))
        throw RuntimeInitializationException(slot);
}

// The signatures are matched as strings at run time, so a changed signal or slot shows up here as
// an exception and not when compiling. The default connection type queues a signal emitted on
// another thread, and it then reaches the presenter only while the event loop runs.
void connectRun(UpdaterConsolePresenter* presenter, IUpdateProcessor* processor,
                IUpdatableConfigManager* configManager, IReportsManager* reportsManager) {
    connectOrThrow(processor->fileNameValue(), SIGNAL(valueChanged(QString)), presenter,
                   SLOT(setDownLoadingFileName(QString)));
    connectOrThrow(processor->percentValue(), SIGNAL(valueChanged(int)), presenter,
                   SLOT(setPercentsDownloaded(int)));
    connectOrThrow(processor->speedValue(), SIGNAL(valueChanged(int)), presenter,
                   SLOT(setDownloadSpeed(int)));
    // Connected before runUpdate connects the same signal to the loop's quit, so the text is
    // stored before the loop ends and can be printed after it.
    connectOrThrow(processor, SIGNAL(updateFinishedWithError(QString)), presenter,
                   SLOT(setCodeSucs(QString)));
    connectOrThrow(processor, SIGNAL(updateFinished(int)), presenter, SLOT(handleUpdateEnd(int)));
    connectOrThrow(configManager, SIGNAL(newVersionLoaded(uint)), presenter,
                   SLOT(showTrpcLastUpdateDate(uint)));
    connectOrThrow(reportsManager, SIGNAL(appendedReport(QString)), presenter, SLOT(appendedReport(QString)));
}

// Starts the run and waits for its result text.
//
// Mend: the loop's quit is connected before the run starts, and queued, so a run that ends before
// startLoading returns (on an engine thread or inside the call) still ends the loop; and the loop is
// not entered when startLoading started no run (no updateStarted()), since no result would ever come.
// Returns whether a run started.
bool runUpdate(IUpdateProcessor* processor, const UpdateObjectMap& request) {
    // A quit called directly before exec would be lost, because exec starts afresh; a queued one
    // waits until the loop runs.
    QEventLoop loop;
    UpdateStartWatcher watcher;
    connectOrThrow(processor, SIGNAL(updateFinishedWithError(QString)), &loop, SLOT(quit()),
                   Qt::QueuedConnection);
    // The direct connection marks the watcher during the emission itself. A queued one would be
    // delivered only by an event loop, so started() would still be false right after startLoading.
    connectOrThrow(processor, SIGNAL(updateStarted()), &watcher, SLOT(updateStarted()), Qt::DirectConnection);
    processor->startLoading(request);
    if (!watcher.started())
        return false;
    loop.exec();
    return true;
}

// Three writes, each flushed, as the presenter's outputError makes them (also before a presenter exists).
void printError(const QString& text) {
    writeConsoleText(stderr, QStringLiteral("Replivo error: "));
    writeConsoleText(stderr, text);
    writeConsoleText(stderr, QStringLiteral("\n"));
}

// The framework exception's message as UTF-8; a failed conversion raises std::bad_alloc (out of memory)
// or std::bad_cast.
QString frameworkMessage(const oru::Exception& exception) {
    const oru::wstring_t& message = exception.Message();
    char* block = nullptr;
    const oru::ResultCode result = oru::ConvertToUtf8(message.c_str(), message.size(), &block);
    // This is thrown inside a handler of runConsole, whose other handler does not catch it, so it
    // leaves runConsole.
    if (oru::Failed(result)) {
        if (result == oru::codes::out_of_memory)
            throw std::bad_alloc();
        throw std::bad_cast();
    }
    const QString text = QString::fromUtf8(block);
    // The converted text is a heap block that belongs to this function; QString has made its own
    // copy by now, so the block can be freed.
    platform::heap_free(block);
    return text;
}

int runPresenter(int argc, char** argv, QPlimbContainer& container, UpdaterConsolePresenter* presenter) {
    presenter->parseCommandLine(argc, argv);
    QPlimbPointer<IUpdaterConfigurationModel> model(&container, anyTag());
    // The file is checked before performUpdate, so a missing one raises the exception even when
    // only the help was printed.
    if (!QFileInfo(presenter->configurationFileName()).isFile())
        throw IOException(
            (QStringLiteral("Configuration file not found at ") + presenter->configurationFileName())
                .toStdString());
    // False only when parseCommandLine returned early after printing the help.
    if (!presenter->performUpdate())
        return 0;

    QPlimbPointer<IUpdateObjectManager> objectManager(&container, anyTag());
    QPlimbPointer<IUpdateProcessor> processor(&container, anyTag());
    // The agreements come before the request is built and before anything is downloaded.
    presenter->askAgreements(model.data(), processor.data());
    QPlimbPointer<IUpdatableConfigManager> configManager(&container, anyTag());
    QPlimbPointer<IReportsManager> reportsManager(&container, anyTag());
    connectRun(presenter, processor.data(), configManager.data(), reportsManager.data());

    const UpdateObjectMap request = objectManager->build(presenter->loadingRequest());
    presenter->logDownloadInfo(request, reportsManager.data());
    // No run starts for an empty request, so the result code returned below keeps its initial -3.
    if (request.isEmpty()) {
        presenter->output(QStringLiteral("There are no products selected for download. \n"));
    } else {
        if (!presenter->runFromTlshell())
            presenter->output(QStringLiteral("Downloading started\n"));
        // runUpdate has to stay the left operand: on the right, a run from tlshell would skip the
        // update itself and not just the line. The 100% is fixed text, not the last percentage
        // received.
        if (runUpdate(processor.data(), request) && !presenter->runFromTlshell())
            presenter->output(QStringLiteral("Total downloaded: 100%, Result: ") + presenter->getCodeSucs() +
                              QStringLiteral("\n"));
    }
    return presenter->resultCode();
}

} // namespace

int runConsole(int argc, char** argv, QPlimbContainer& container) {
    try {
        // The presenter can be resolved only after its type is registered. Both happen inside the
        // try, so that a failure is printed too.
        registerConsoleTypes(container);
        QPlimbPointer<UpdaterConsolePresenter> presenter(&container, anyTag());
        return runPresenter(argc, argv, container, presenter.data());
    } catch (const oru::Exception& exception) {
        printError(frameworkMessage(exception));
    } catch (const std::exception& exception) {
        printError(QString::fromUtf8(exception.what()));
    }
    return -2;
}
