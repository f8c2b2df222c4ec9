// A revocation checker double that counts its references and revokes nothing.
#pragma once

#include "tvs/tvs_revocation.h"

#include <atomic>

namespace tvs_test {

struct CountingChecker {
    TvsRevocationChecker checker{&operations};
    std::atomic<int> references{1};

    // One more reference, handed to whoever takes it over.
    TvsRevocationChecker* Reference() { return operations.add_reference(&checker); }

    static CountingChecker* Of(TvsRevocationChecker* c) { return reinterpret_cast<CountingChecker*>(c); }
    static constexpr TvsRevocationCheckerOperations operations = {
        [](TvsRevocationChecker* c) {
            ++Of(c)->references;
            return c;
        },
        [](TvsRevocationChecker* c) { --Of(c)->references; },
        [](TvsRevocationChecker*, const TvsSlice*, const TvsSlice*, std::uint64_t,
           std::uint32_t*) -> TvsResult { return tvsOk; },
        [](TvsRevocationChecker*, const TvsSlice*, const TvsSlice*, TvsHashAlgorithm, const TvsSlice*,
           std::uint32_t*) -> TvsResult { return tvsOk; },
    };
};

} // namespace tvs_test
