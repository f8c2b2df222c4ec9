/*
 * Implements a byte stream over a growable memory block, with reads, writes and seeks sharing one
 * 64-bit position. Seek may move that position past the end without touching the content; a later
 * write then grows the content through SetSize, while a read there gives zero bytes. SetSize
 * refuses sizes that do not fit in 32 bits, and failures come back as result codes.
 */
#include "rtl/memory_io.h"

#include <cstring>
#include <limits>

namespace oru {

namespace detail {

namespace {

constexpr std::uint64_t low_word = 0xFFFFFFFFu;

} // namespace

void MemoryIO::Attach(content_type& content) noexcept {
    // Clearing first means the swap hands the caller back an empty container instead of the old
    // bytes.
    m_content.clear();
    m_content.swap(content);
    m_position = 0;
}

ResultCode MemoryIO::Read(void* buffer, std::uint32_t count, std::uint32_t* read) noexcept {
    std::uint32_t n = 0;
    const std::uint64_t size = m_content.size();
    // At or past the end this is skipped, so the caller sees success with zero bytes read, not an
    // error.
    if (m_position <= low_word && m_position < size) {
        n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, size - m_position));
        std::memcpy(buffer, m_content.data() + m_position, n);
        m_position += n;
    }
    if (read)
        *read = n;
    return codes::no_error;
}

ResultCode MemoryIO::Write(const void* buffer, std::uint32_t count, std::uint32_t* written) noexcept {
    if (written)
        *written = 0;
    std::uint64_t n = count;
    const bool end_overflows = m_position > std::numeric_limits<std::uint64_t>::max() - count;
    // A saturated end is above the 32-bit limit, so SetSize refuses it.
    const std::uint64_t end = end_overflows ? std::numeric_limits<std::uint64_t>::max() : m_position + count;
    if (end > low_word || end > m_content.size()) {
        const ResultCode code = SetSize(end);
        // A resize that answers not_supported leads to a partial write: with 10 bytes of content,
        // position 8 and count 4, end is 12, n becomes 2 and the call succeeds with 2 reported.
        if (code == codes::not_supported && m_position <= low_word) {
            // Only what fits before the current end is written.
            if (m_position >= m_content.size())
                return code;
            n = m_content.size() - m_position;
        } else if (Failed(code)) {
            return code;
        }
    }
    if (n != 0)
        std::memcpy(m_content.data() + m_position, buffer, static_cast<std::size_t>(n));
    m_position += n;
    if (written)
        *written = static_cast<std::uint32_t>(n);
    return codes::no_error;
}

ResultCode MemoryIO::Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept {
    // Any origin other than current or end counts from the start.
    const std::uint64_t base =
        origin == seek_current ? m_position : (origin == seek_end ? m_content.size() : 0);
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t next = 0;
    if (offset >= 0) {
        const auto forward = static_cast<std::uint64_t>(offset);
        if (base > max || forward > max - base)
            return codes::invalid_argument;
        next = base + forward;
    } else {
        // Negating in unsigned arithmetic also works for the lowest int64 value, whose magnitude
        // has no signed form.
        const std::uint64_t back = 0 - static_cast<std::uint64_t>(offset);
        next = back >= base ? 0 : base - back; // a position before the start becomes 0
    }
    m_position = next;
    if (position)
        *position = next;
    return codes::no_error;
}

ResultCode MemoryIO::GetPosition(std::uint64_t* position) noexcept {
    if (!position)
        return codes::invalid_argument;
    *position = m_position;
    return codes::no_error;
}

ResultCode MemoryIO::GetSize(std::uint64_t* size) noexcept {
    if (!size)
        return codes::invalid_argument;
    *size = m_content.size();
    return codes::no_error;
}

ResultCode MemoryIO::SetSize(std::uint64_t size) noexcept {
    if (size > low_word)
        return codes::out_of_memory;
    if (size == m_content.size())
        return codes::no_error;
    return m_content.resize(static_cast<std::size_t>(size)); // new bytes are zero
}

ResultCode CreateMemoryIO(IServiceLocator* locator, MemoryIO** out) noexcept {
    if (!out)
        return codes::invalid_argument;
    Object<MemoryIO>* stream = nullptr;
    const ResultCode code = Object<MemoryIO>::Create(locator, &stream);
    // The caller's pointer is written only on success.
    if (!Failed(code))
        *out = stream;
    return code;
}

} // namespace detail

ResultCode CreateMemoryIO(IServiceLocator* locator, IIO** out) noexcept {
    if (!out)
        return codes::invalid_argument;
    detail::MemoryIO* stream = nullptr;
    const ResultCode code = detail::CreateMemoryIO(locator, &stream);
    if (!Failed(code))
        *out = stream;
    return code;
}

} // namespace oru
