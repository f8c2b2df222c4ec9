// The library's initialisation count: one process-wide counter that every core operation checks
// (tvsErrNotInitialized while it is below 1). The object layer raises it for as long as one of its
// objects lives.
#pragma once

#include "tvs/tvs_result.h"

#include <cstdint>

// Raises the count: tvsErrInvalidState when it is below 0 or above 1,000,000,000 (the test and the
// addition are two separate atomic steps).
TvsResult TvsInitializeLibrary();
// Lowers the count while it is above 0.
void TvsUninitializeLibrary();
// The count, read atomically.
std::int32_t TvsLibraryInitializationCount();
// Sets the count (tests of the count's limits only).
void TvsSetLibraryInitializationCount(std::int32_t count);
// 1 when the count is at least 1.
int TvsLibraryInitialized();

// The version text of the GOST primitives: "libgcrypt " and the library's version.
const char* TvsGostLibraryVersion();
