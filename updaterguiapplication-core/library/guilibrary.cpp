// The one export of libreplivo-gui-core.so, which the launcher looks up by this undecorated name.
// Everything else of the library is local (guilibrary.map).
#include "application/guientry.h"
#include "composition/composeapplication.h"

extern "C" __attribute__((visibility("default"))) int run(int argc, char** argv) {
    return runGui(argc, argv, composeApplication);
}
