/*
 * Counts library initialisations in one atomic counter; the library is ready while the count is at
 * least 1, which the hashers test.
 */
#include "tvs/tvs_library.h"

#include "tvs_gost_kit.h"

#include <atomic>

namespace {

std::atomic<std::int32_t> initialization_count{0};

} // namespace

TvsResult TvsInitializeLibrary() {
    // The range test and the addition are separate atomic steps, as the object layer expects.
    const std::int32_t count = initialization_count.load();
    // The upper bound keeps the 32-bit counter far from overflow; a negative count, possible
    // through TvsSetLibraryInitializationCount, blocks initialisation.
    if (count < 0 || count > 1000000000)
        return tvsErrInvalidState;
    initialization_count.fetch_add(1);
    return tvsOk;
}

void TvsUninitializeLibrary() {
    // Surplus calls at zero leave the count alone.
    if (initialization_count.load() > 0)
        initialization_count.fetch_sub(1);
}

std::int32_t TvsLibraryInitializationCount() {
    return initialization_count.load();
}

void TvsSetLibraryInitializationCount(std::int32_t count) {
    initialization_count.store(count);
}

int TvsLibraryInitialized() {
    return initialization_count.load() >= 1;
}

const char* TvsGostLibraryVersion() {
    return TvsKitVersion();
}
