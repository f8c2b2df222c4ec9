#include "rtl/prefix_tracer.h"

#include <cstring>
#include <utility>

namespace oru::trace {

PrefixTracer::PrefixTracer(ITracer* parent, string_t prefix) noexcept
    : m_parent(parent)
    , m_prefix(std::move(prefix)) {}

ResultCode PrefixTracer::CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) {
    if (!record)
        return m_parent->CreateTraceRecord(level, nullptr, size);
    const std::uint32_t p = m_prefix.size();
    if (size > 0xFFFFFFFFu - p)
        return codes::out_of_memory; // no 32-bit size holds the prefix in front as well; nothing changes
    char* inner = *record ? *record - p : nullptr;
    // Every record holds the prefix in front, also one begun at size 0: the commit writes it there.
    const ResultCode rc = m_parent->CreateTraceRecord(level, &inner, size + p);
    *record = inner ? inner + p : nullptr;
    return rc;
}

ResultCode PrefixTracer::CommitTraceRecord(char* record, std::uint32_t length) {
    const std::uint32_t p = m_prefix.size();
    if (!record)
        return m_parent->CommitTraceRecord(nullptr, length);
    std::memcpy(record - p, m_prefix.data(), p);
    return m_parent->CommitTraceRecord(record - p, length + p);
}

objptr_t<ITracer> CreatePrefixTracer(ITracer* parent, const char* prefix, std::uint32_t length) {
    if (length == 0)
        return objptr_t<ITracer>(parent);
    string_t text = string_t::concat_bytes(prefix, length, "\t", 1);
    auto* tracer = detail::ObjectImpl<PrefixTracer, abi_v2_allocator>::New(nullptr, parent, std::move(text));
    return objptr_t<ITracer>::Attach(static_cast<ITracer*>(tracer));
}

} // namespace oru::trace
