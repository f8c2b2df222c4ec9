// The one export of libreplivo-console-core.so, which the console launcher looks up by this undecorated
// name; everything else of the library is local (consolelibrary.map). The composition uses the bridge's
// own update processor and agreements processor.
#include "consolecomposition.h"
#include "consoleentry.h"

#include "agreements_processor.h"
#include "qplimbcontainer.h"
#include "updateprocessor.h"

namespace {

void registerUpdateProcessor(QPlimbContainer& container) {
    container.registerType<IUpdateProcessor, UpdateProcessor>(Lifestyle(LifestyleSingleton));
}

const ConsoleBridgeRegistrations bridgeRegistrations{registerUpdateProcessor,
                                                     licensing_init::RegisterAgreementsProcessor};

} // namespace

void composeConsoleApplication(QPlimbContainer& container) {
    composeConsoleApplication(container, bridgeRegistrations);
}

extern "C" __attribute__((visibility("default"))) int run(int argc, char** argv) {
    return runConsoleApplication(argc, argv, bridgeRegistrations);
}
