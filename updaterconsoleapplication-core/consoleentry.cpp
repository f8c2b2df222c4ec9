#include "consoleentry.h"

#include "anytag.h"
#include "consoleoutput.h"
#include "qtmessagehandler.h"
#include "runconsole.h"

#include "common/runtimeinitializationexception.h"
#include "configuration/iupdaterconfigurationloader.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "rtl/exception_to_result.h"
#include "rtl/exceptions.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "updateprocessor/iupdateprocessor.h"
#include "util/qt_string.h"

#include <QCoreApplication>

#include <exception>

namespace {

// The text of the exception being handled: a framework exception's description, a standard exception's
// what(), nothing for anything else.
QString currentExceptionText() {
    try {
        throw;
    } catch (const oru::Exception& exception) {
        oru::wstring_t description;
        exception.Describe(description);
        return ToQString(description);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QString();
    }
}

void printSystemError(const QString& text) {
    writeConsoleText(stderr, QStringLiteral("Replivo system error occured\n"));
    writeConsoleText(stderr, QStringLiteral("Error: ") + text + QStringLiteral("\n"));
}

void composeAndLoad(QPlimbContainer& container, const BridgeRegistrations& bridge) {
    composeConsoleApplication(container, bridge);
    QPlimbPointer<IUpdaterConfigurationLoader> loader(&container, anyTag());
    QPlimbPointer<IUpdaterConfigurationModel> model(&container, anyTag());
    loader->load(model.data());
}

int runComposed(int argc, char** argv, QPlimbContainer& container) {
    try {
        const int result = runConsole(argc, argv, container);
        QPlimbPointer<IUpdateProcessor> processor(&container, anyTag());
        processor->shutdown();
        return result;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

} // namespace

int runConsoleApplication(int argc, char** argv, const BridgeRegistrations& bridge) {
    try {
        qInstallMessageHandler(qtMessageHandler);
        QPlimbContainer container;
        QCoreApplication application(argc, argv);
        qInstallMessageHandler(dropQtMessage);
        try {
            composeAndLoad(container, bridge);
        } catch (const RuntimeInitializationException& exception) {
            printSystemError(QString::fromUtf8(exception.what()));
            return -1;
        } catch (...) {
            // Mend: any other failure of the composition or the catalogue (a malformed updater.xml raises
            // ArgumentException) is reported the same way and ends the run with its framework code,
            // instead of leaving the library.
            printSystemError(currentExceptionText());
            return oru::CurrentExceptionToResult();
        }
        return runComposed(argc, argv, container);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}
