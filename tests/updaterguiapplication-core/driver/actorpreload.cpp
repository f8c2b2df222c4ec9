// Preloaded into the launcher (LD_PRELOAD), this acts out the clicks of runactor.h in the edition that
// the launcher loads: the pre-routine runs once the library's application exists, on the same Qt.
#include "runactor.h"

#include <QCoreApplication>

namespace {

__attribute__((constructor)) void registerActor() {
    qAddPreRoutine(actOutRun);
}

} // namespace
