// replivo-gui: what the user starts. It loads the windowed edition's library "libreplivo-gui-core.so"
// from its own folder and ends with the status that the library's run() returned (the low byte of it,
// as every process status; -2 gives 254). A failure before run() ends with a negative framework code
// (0x80010112 "Module not found" gives 18, 0x80010107 "Symbol not found" 7) and no message.
#include "guilauncher.h"

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    return launchGui(argc, argv);
}
