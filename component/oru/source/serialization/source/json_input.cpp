/*
 * Hands out characters from the window between m_next and m_end, which Refill loads again once it
 * is used up. Get, Peek, Skip and ReadUntil pass through Ensure before they touch m_next, and
 * Expect does so through Peek. The end of the input travels as invalid_state, which Skip turns
 * into success and the others return.
 */
#include "serialization/json_input.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace oru::json {

namespace {

// strchr also finds the terminating zero of the set, so without the first test a zero character
// would count as a member of any set.
bool InSet(char c, const char* set) {
    return c != 0 && std::strchr(set, c) != nullptr;
}

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20;
}

} // namespace

ResultCode Input::Ensure() {
    if (m_next != m_end)
        return codes::no_error;
    if (const ResultCode code = Refill(); Failed(code))
        return code;
    // A refill that succeeds but leaves the window empty marks the end of the input.
    return m_next != m_end ? codes::no_error : codes::invalid_state;
}

ResultCode Input::Get(char& c) {
    if (const ResultCode code = Ensure(); Failed(code))
        return code;
    c = *m_next++;
    return codes::no_error;
}

ResultCode Input::Peek(char& c) {
    if (const ResultCode code = Ensure(); Failed(code))
        return code;
    c = *m_next;
    return codes::no_error;
}

ResultCode Input::Skip(const char* set) {
    for (;;) {
        const ResultCode code = Ensure();
        if (code == codes::invalid_state)
            return codes::no_error;
        if (Failed(code))
            return code;
        while (m_next != m_end && InSet(*m_next, set))
            ++m_next;
        if (m_next != m_end)
            return codes::no_error;
    }
}

// Appends to text without clearing it. The stop character stays unread unless include_stop is
// given, and on invalid_state or media_error the text read so far is kept.
ResultCode Input::ReadUntil(string_t& text, const char* stop_set, std::uint32_t flags) {
    const bool allow_whitespace_controls = (flags & allow_tab_lf_cr) != 0;
    try {
        for (;;) {
            if (const ResultCode code = Ensure(); Failed(code))
                return code;
            const char* run = m_next;
            while (m_next != m_end) {
                const char c = *m_next;
                if (InSet(c, stop_set)) {
                    text.append_range(run, m_next);
                    if (flags & include_stop) {
                        text.append(c);
                        ++m_next;
                    }
                    return codes::no_error;
                }
                if (IsControl(c) && !(allow_whitespace_controls && (c == '\t' || c == '\n' || c == '\r'))) {
                    text.append_range(run, m_next);
                    return codes::media_error;
                }
                ++m_next;
            }
            // The run must be copied before the next Ensure, because a refill may overwrite the
            // block it points into.
            text.append_range(run, m_next);
        }
    } catch (const std::bad_alloc&) {
        return codes::out_of_memory;
    } catch (const std::length_error&) {
        return codes::out_of_memory;
    }
}

// Characters that matched before a mismatch stay consumed; the one that differs is left unread.
ResultCode Input::Expect(const char* literal) {
    for (; *literal; ++literal) {
        char c = 0;
        if (const ResultCode code = Peek(c); Failed(code))
            return code;
        if (c != *literal)
            return codes::not_found;
        ++m_next;
    }
    return codes::no_error;
}

ResultCode StreamInput::Refill() {
    std::uint32_t read = 0;
    const ResultCode code = m_stream->Read(m_block, block_size, &read);
    if (Failed(code))
        return code;
    m_next = m_block;
    m_end = m_block + (read <= block_size ? read : block_size);
    return codes::no_error;
}

} // namespace oru::json
