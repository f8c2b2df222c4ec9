// oru_helpers::LocatorTracer: the default tracer of the service locator.
//
// A line is taken by the output sink when its level <= the output threshold and by the memory sink
// when its level <= the memory threshold (unsigned comparison; both thresholds start at 0xFFFFFFFF).
// The output sink writes the header of util/trace_header.h, the text and a line end to the standard
// output, or to the trace file once one is set, flushing each line. The memory sink hands the line to
// the memory trace channel service, looked up through the locator until it is found and closed for
// good at the locator's shutdown.
//
// A record is a block of the C heap of 4 + size bytes: the level, then the writer's bytes.
//
// Lines are committed under the tracer's critical section, so they never interleave. The settings are
// changed under the same section (the thresholds are atomic, since beginning a record reads them
// without it), so a commit never sees the output stream while it is being switched to the trace file.
#pragma once

#include "rtl/memory_trace_channel.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "rtl/tracer.h"
#include "system/sync/lock_traits.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace oru_helpers {

struct TracerSettings;

class LocatorTracer {
public:
    // `locator` is where the memory channel is looked up (not counted).
    explicit LocatorTracer(oru::IServiceLocator* locator) noexcept;
    ~LocatorTracer();
    LocatorTracer(const LocatorTracer&) = delete;
    LocatorTracer& operator=(const LocatorTracer&) = delete;

    oru::ResultCode CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) noexcept;
    oru::ResultCode CommitTraceRecord(char* record, std::uint32_t length) noexcept;

    // Applies the settings; `own` is the locator's tracer, through which the acknowledgement "Setted
    // tracer settings" is traced at level 1000. Always 0.
    oru::ResultCode SetTracerSettings(const TracerSettings* settings, oru::ITracer* own) noexcept;

    // Under the critical section: traces "Closing memory tracer. All traces to memory will be refused"
    // at level 700 through `own`, then closes and releases the memory channel.
    void CloseMemoryChannel(oru::ITracer* own) noexcept;
    // Releases the memory channel (the locator's destruction).
    void ReleaseMemoryChannel() noexcept;

    std::uint32_t OutputLevel() const noexcept { return m_output_level.load(std::memory_order_relaxed); }
    std::uint32_t MemoryLevel() const noexcept { return m_memory_level.load(std::memory_order_relaxed); }

private:
    void WriteOutput(const char* header, std::size_t header_length, const char* text,
                     std::uint32_t length) noexcept;
    void WriteMemory(const char* header, std::size_t header_length, const char* text, std::uint32_t length,
                     std::uint32_t level) noexcept;

    oru::IServiceLocator* m_locator;
    oru::detail::CriticalSection m_section;
    std::atomic<std::uint32_t> m_output_level{0xFFFFFFFF};
    std::atomic<std::uint32_t> m_memory_level{0xFFFFFFFF};
    std::FILE* m_output;
    std::FILE* m_trace_file = nullptr;
    bool m_trace_file_failed = false;
    bool m_memory_closed = false;
    oru::objptr_t<oru::IMemoryTraceChannel> m_memory;
};

// Writes one line through a tracer: nothing when the level is not traced.
void TraceText(oru::ITracer* tracer, std::uint32_t level, const char* text) noexcept;

} // namespace oru_helpers
