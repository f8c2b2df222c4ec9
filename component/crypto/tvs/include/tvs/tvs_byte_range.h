// Byte ranges of the signature services' interfaces: first byte and one past the last.
#pragma once

#include <cstddef>
#include <cstdint>

struct TvsByteRange {
    const std::uint8_t* first;
    const std::uint8_t* last;

    std::size_t size() const noexcept { return static_cast<std::size_t>(last - first); }
};

// The caller's buffer an operation writes into; its size is the distance between the pointers.
struct TvsOutputRange {
    std::uint8_t* first;
    std::uint8_t* last;

    std::size_t size() const noexcept { return static_cast<std::size_t>(last - first); }
};
