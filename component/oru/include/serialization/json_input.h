// Where the JSON reader takes its characters from: a byte range in memory or an oru::IIO stream.
#pragma once

#include "rtl/io.h"
#include "rtl/result_code.h"
#include "rtl/string.h"

#include <cstdint>

namespace oru::json {

class Input {
public:
    // Flags of ReadUntil.
    static constexpr std::uint32_t include_stop = 1;    // the stop character is taken and appended
    static constexpr std::uint32_t allow_tab_lf_cr = 2; // tab, line feed and carriage return are text

    // The next character, taken or only looked at; 0x8000006A "Invalid state" at the end.
    ResultCode Get(char& c);
    ResultCode Peek(char& c);
    // Passes over every character of the NUL-terminated set (the end is no error).
    ResultCode Skip(const char* set);
    // Appends characters to `text` up to a character of the set. Any other control character (below
    // 0x20) gives 0x80000059 "Media error"; the end of the input gives 0x8000006A with what was read
    // appended.
    ResultCode ReadUntil(string_t& text, const char* stop_set, std::uint32_t flags);
    // Takes the literal text: 0x8000004C "Not found" when the next characters differ, 0x8000006A when
    // the input ends first.
    ResultCode Expect(const char* literal);

protected:
    ~Input() = default;
    // Makes characters available in [m_next, m_end); leaves the range empty at the end.
    virtual ResultCode Refill() = 0;
    // 0 with a character available, 0x8000006A at the end, or the refill's failure.
    ResultCode Ensure();

    const char* m_next = nullptr;
    const char* m_end = nullptr;
};

class MemoryInput final : public Input {
public:
    MemoryInput(const char* begin, const char* end) noexcept {
        m_next = begin;
        m_end = end;
    }

protected:
    ResultCode Refill() override { return codes::no_error; }
};

// Reads the stream from its current position in 512-byte blocks (borrowed; a read of 0 bytes is the
// end, a failing read gives its code).
class StreamInput final : public Input {
public:
    static constexpr std::uint32_t block_size = 512;

    explicit StreamInput(IIO* stream) noexcept
        : m_stream(stream) {}

protected:
    ResultCode Refill() override;

private:
    IIO* m_stream;
    char m_block[block_size];
};

} // namespace oru::json
