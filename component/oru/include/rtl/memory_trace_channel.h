// The memory trace channel of the base services ("oru.tracer.MemoryChannel", class 0xd175b2a3): the
// locator's tracer hands it every line it takes, and its level follows the tracer settings.
#pragma once

#include "rtl/object.h"

#include <cstdint>

namespace oru {

constexpr clsid_t memory_channel_clsid = 0xd175b2a3;

// One line for the channel: the text range, the header range, the text range again, eight zero words,
// the level and one zero word.
struct MemoryTraceLine {
    const char* text_begin = nullptr;
    const char* text_end = nullptr;
    const char* header_begin = nullptr;
    const char* header_end = nullptr;
    const char* text2_begin = nullptr;
    const char* text2_end = nullptr;
    std::uintptr_t reserved[8] = {};
    std::uint32_t level = 0;
    std::uint32_t reserved_end = 0;
};

struct IMemoryTraceChannel : IObject {
    static constexpr iid_t IID = 0x029286c5;
    virtual ResultCode WriteLine(const MemoryTraceLine* line) = 0;

protected:
    ~IMemoryTraceChannel() = default;
};

struct IMemoryTraceLevel : IObject {
    static constexpr iid_t IID = 0xc0d69049;
    virtual ResultCode SetLevel(std::uint32_t level) = 0;

protected:
    ~IMemoryTraceLevel() = default;
};

} // namespace oru
