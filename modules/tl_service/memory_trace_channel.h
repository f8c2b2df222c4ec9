// The memory trace channel of tl_service ("oru.tracer.MemoryChannel", class 0xd175b2a3): keeps the
// latest trace lines it is given in memory, as header and text, up to a fixed number of bytes
// (the oldest lines make room), for a look at what happened just before a failure.
//
// A line whose level is above the channel's level (0xFFFFFFFF at start) is not kept and answers 1.
// A null line, or a range whose end lies before its start, gives 0x80000046.
#pragma once

#include "rtl/memory_trace_channel.h"
#include "rtl/object_impl.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace tl_service {

class MemoryTraceChannel : public oru::IMemoryTraceChannel, public oru::IMemoryTraceLevel {
public:
    using interfaces = oru::interface_list<oru::IMemoryTraceChannel, oru::IMemoryTraceLevel>;

    // The bytes of kept lines (headers and texts) beyond which the oldest lines are dropped.
    static constexpr std::size_t capacity_bytes = 256 * 1024;

    oru::ResultCode WriteLine(const oru::MemoryTraceLine* line) override;
    oru::ResultCode SetLevel(std::uint32_t level) override;

protected:
    ~MemoryTraceChannel() = default;

private:
    std::mutex m_lock;
    std::uint32_t m_level = 0xFFFFFFFF;
    std::deque<std::string> m_lines;
    std::size_t m_bytes = 0;
};

} // namespace tl_service
