/*
 * Keeps recent trace lines in a bounded queue. WriteLine checks its ranges, filters by level,
 * joins header and text, then drops lines from the front until the new one fits. SetLevel changes
 * the filter under the same lock.
 */
#include "memory_trace_channel.h"

#include "base_service_factories.h"
#include "class_factory.h"

namespace tl_service {

namespace {

// Two nulls pass and mean an absent part; a single null is refused.
bool ValidRange(const char* begin, const char* end) {
    return (begin == nullptr) == (end == nullptr) && begin <= end;
}

} // namespace

oru::ResultCode MemoryTraceChannel::WriteLine(const oru::MemoryTraceLine* line) {
    if (!line || !ValidRange(line->text_begin, line->text_end) ||
        !ValidRange(line->header_begin, line->header_end))
        return oru::codes::invalid_argument;
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        // After SetLevel(3), level 3 is kept and level 4 is not.
        if (line->level > m_level)
            return oru::codes::false_result;
        std::string kept;
        if (line->header_begin)
            kept.assign(line->header_begin, line->header_end);
        if (line->text_begin)
            kept.append(line->text_begin, line->text_end);
        // A single line larger than the whole store keeps its end.
        if (kept.size() > capacity_bytes)
            kept.erase(0, kept.size() - capacity_bytes);
        // With 262000 bytes kept, a 300-byte line exceeds 262144; dropping a 200-byte front line
        // gives 262100, which fits.
        while (!m_lines.empty() && m_bytes + kept.size() > capacity_bytes) {
            m_bytes -= m_lines.front().size();
            m_lines.pop_front();
        }
        // The size is taken before the move below empties `kept`.
        m_bytes += kept.size();
        m_lines.push_back(std::move(kept));
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    return oru::codes::no_error;
}

oru::ResultCode MemoryTraceChannel::SetLevel(std::uint32_t level) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_level = level;
    return oru::codes::no_error;
}

oru::ResultCode MakeMemoryTraceChannelFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    return MakeClassFactory<MemoryTraceChannel>(locator, out);
}

} // namespace tl_service
