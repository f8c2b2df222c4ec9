// The one export of libreplivo-console-core.so, which the console launcher looks up by this undecorated
// name; everything else of the library is local (consolelibrary.map). The composition uses the bridge's
// own update processor and agreements processor.
#include "consolecomposition.h"
#include "consoleentry.h"

void composeConsoleApplication(QPlimbContainer& container) {
    composeConsoleApplication(container, bridgeOwnRegistrations());
}

extern "C" __attribute__((visibility("default"))) int run(int argc, char** argv) {
    return runConsoleApplication(argc, argv, bridgeOwnRegistrations());
}
