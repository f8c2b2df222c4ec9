// A library with neither entry.
#include "probe.h"

ORU_TEST_EXPORT int SomethingElse() {
    return 1;
}
