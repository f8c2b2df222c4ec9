// The signature fuzz targets' check that a slice lies inside the input being fuzzed.
#pragma once

#include "tvs/tvs_types.h"

#include <cstdint>
#include <cstdlib>

namespace tvs_fuzz {

struct Input {
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* end = nullptr;

    // Aborts (a finding) when a non-empty slice reaches outside the input.
    void Inside(const TvsSlice& s) const {
        if (s.length && (s.data < begin || s.data + s.length > end))
            std::abort();
    }
};

} // namespace tvs_fuzz
