/*
 * Turns trace records into lines for an output stream and a memory channel. A caller gets a buffer
 * from CreateTraceRecord, fills it and hands it to CommitTraceRecord, which adds a header, writes
 * to the destinations whose level admits the record and frees the buffer. The level travels hidden
 * in front of the text. One section guards the stream, the channel and the flags that close them.
 */
#include "util/locator_tracer.h"

#include "rtl/locator_controller.h"
#include "util/trace_header.h"
#include "util/trace_line.h"

#include "platform/file_time.h"
#include "platform/thread.h"

#include <cstdlib>
#include <cstring>

namespace oru_helpers {

namespace {

// A block holds the level first and the text after it. The caller's pointer lies 4 bytes past the
// address malloc returned, so realloc and free must go through BlockOf.
constexpr std::size_t level_size = sizeof(std::uint32_t);

char* BlockOf(char* record) noexcept {
    return record - level_size;
}

} // namespace

LocatorTracer::LocatorTracer(oru::IServiceLocator* locator) noexcept
    : m_locator(locator)
    , m_output(stdout) {}

LocatorTracer::~LocatorTracer() {
    m_memory.reset();
    if (m_trace_file)
        std::fclose(m_trace_file);
}

oru::ResultCode LocatorTracer::CreateTraceRecord(std::uint32_t level, char** record,
                                                 std::uint32_t size) noexcept {
    // With an output level of 500 and a memory level of 300, a record of level 400 is made, but
    // goes to the output alone.
    const bool traced = level <= OutputLevel() || level <= MemoryLevel();
    // Without a record pointer the call is a query whether the level is on, and nothing is
    // allocated.
    if (!record)
        return traced ? oru::codes::trace_level_ok : oru::codes::trace_level_prohibited;
    if (!*record) {
        if (!traced)
            return oru::codes::not_matched;
        auto* block = static_cast<char*>(std::malloc(level_size + size));
        if (!block)
            return oru::codes::out_of_memory;
        std::memcpy(block, &level, level_size);
        *record = block + level_size;
        return oru::codes::no_error;
    }
    // Growing: the level is kept and not compared again.
    auto* block = static_cast<char*>(std::realloc(BlockOf(*record), level_size + size));
    if (!block)
        return oru::codes::out_of_memory; // the record stays as it was
    *record = block + level_size;
    return oru::codes::no_error;
}

oru::ResultCode LocatorTracer::CommitTraceRecord(char* record, std::uint32_t length) noexcept {
    // Taken before the lock, so waiting for another writer does not shift the time in the header.
    const std::uint64_t now = platform::system_time_as_file_time();
    if (!record)
        return oru::codes::invalid_argument;
    oru::detail::CriticalSectionLock lock(m_section);
    std::uint32_t level;
    std::memcpy(&level, BlockOf(record), level_size);
    char header[oru::trace::max_header_length];
    const std::size_t header_length =
        oru::trace::FormatTraceHeader(now, platform::current_thread_id(), level, header);
    // The levels are read again here, so a change since the record was created decides where it
    // goes. The record is freed even if neither destination takes it.
    if (level <= OutputLevel())
        WriteOutput(header, header_length, record, length);
    if (level <= MemoryLevel())
        WriteMemory(header, header_length, record, length, level);
    std::free(BlockOf(record));
    return oru::codes::no_error;
}

void LocatorTracer::WriteOutput(const char* header, std::size_t header_length, const char* text,
                                std::uint32_t length) noexcept {
    if (m_output == m_trace_file && m_trace_file_failed)
        return;
    std::fwrite(header, 1, header_length, m_output);
    std::fwrite(text, 1, length, m_output);
    std::fputc('\n', m_output);
    // Flushing after each line hands it to the system, so it is not lost in the stream's buffer if
    // the process ends abruptly.
    std::fflush(m_output);
}

void LocatorTracer::WriteMemory(const char* header, std::size_t header_length, const char* text,
                                std::uint32_t length, std::uint32_t level) noexcept {
    if (m_memory_closed)
        return;
    if (!m_memory && oru::Failed(oru::GetInterface(m_locator, 0, m_memory)))
        return; // tried again with the next line
    oru::MemoryTraceLine line;
    // Both text ranges cover the same characters. They point into the record, which is freed at
    // the end of the commit, and the header lies in the commit's stack buffer.
    line.text_begin = line.text2_begin = text;
    line.text_end = line.text2_end = text + length;
    line.header_begin = header;
    line.header_end = header + header_length;
    line.level = level;
    m_memory->WriteLine(&line);
}

oru::ResultCode LocatorTracer::SetTracerSettings(const TracerSettings* settings, oru::ITracer* own) noexcept {
    if (!settings)
        return oru::codes::no_error;
    {
        oru::detail::CriticalSectionLock lock(m_section);
        // Looked up inside the section, as a commit looks up the channel: the channel service is then
        // always built with the section held first, and its own lines re-enter it on the same thread.
        oru::objptr_t<oru::IMemoryTraceLevel> memory_level;
        oru::GetInterface(m_locator, 0, memory_level);
        m_output_level.store(settings->level, std::memory_order_relaxed);
        if (memory_level) {
            // Without use_memory_level one level serves both: 500 sets output and memory to 500.
            // If no memory level service is found, m_memory_level keeps its earlier value.
            const std::uint32_t value = settings->use_memory_level ? settings->memory_level : settings->level;
            memory_level->SetLevel(value);
            m_memory_level.store(value, std::memory_order_relaxed);
        }
        if (settings->trace_file && *settings->trace_file) {
            if (m_trace_file)
                m_trace_file_failed = true; // a second file name: the open stream writes nothing more
            else
                m_trace_file = std::fopen(settings->trace_file, "w");
            // If the file could not be opened, output stays where it was and a later call may name
            // a file again.
            if (m_trace_file)
                m_output = m_trace_file;
        }
    }
    TraceText(own, 1000, "Setted tracer settings");
    return oru::codes::no_error;
}

void LocatorTracer::CloseMemoryChannel(oru::ITracer* own) noexcept {
    oru::detail::CriticalSectionLock lock(m_section);
    // Traced before the flag is set, so this line can still reach memory. Its commit enters the
    // section again on the same thread.
    TraceText(own, 700, "Closing memory tracer. All traces to memory will be refused");
    m_memory_closed = true;
    m_memory.reset();
}

void LocatorTracer::ReleaseMemoryChannel() noexcept {
    // Drops the reference without setting m_memory_closed and without writing a line.
    oru::detail::CriticalSectionLock lock(m_section);
    m_memory.reset();
}

void TraceText(oru::ITracer* tracer, std::uint32_t level, const char* text) noexcept {
    oru::trace::TraceRecord record;
    if (!record.Begin(tracer, level))
        return;
    oru::trace::TraceLine line(record);
    oru::trace::PutText(line, text);
    line.Commit();
}

} // namespace oru_helpers
