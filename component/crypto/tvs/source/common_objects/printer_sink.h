// Where the printers write: a trace line, a narrow standard stream or a narrow framework string. One
// printer body serves the three destinations.
#pragma once

#include "rtl/string.h"
#include "util/trace_line.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace crypto::tvs::common_objects::detail {

// A destination implements only Write; text and numbers are all reduced to it. The protected
// destructor is not virtual, so a sink cannot be deleted through this base.
class Sink {
public:
    virtual void Write(const char* text, std::size_t length) = 0;

    void Text(const char* text) { Write(text, std::strlen(text)); }
    // Digits are filled in from the end of the buffer, at least one, so 0 prints as "0" and 7 with
    // digits 2 as "07". The 64 places hold any value even in base 2; digits must not exceed 64 and
    // base must be 2 to 16.
    void Unsigned(std::uint64_t value, unsigned base = 10, int digits = 1) {
        char out[64];
        int n = 0;
        do {
            out[63 - n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value || n < digits);
        Write(out + 64 - n, static_cast<std::size_t>(n));
    }
    void Hex(std::uint64_t value, int digits = 1) { Unsigned(value, 16, digits); }

protected:
    ~Sink() = default;
};

class LineSink final : public Sink {
public:
    explicit LineSink(oru::trace::TraceLine& line) noexcept
        : m_line(line) {}
    // When Reserve gives no room, this piece is left out and the caller is not told; later pieces
    // are still tried.
    void Write(const char* text, std::size_t length) override {
        if (length)
            if (char* at = m_line.Reserve(static_cast<std::uint32_t>(length)))
                std::memcpy(at, text, length);
    }

private:
    oru::trace::TraceLine& m_line;
};

class StreamSink final : public Sink {
public:
    explicit StreamSink(std::ostream& out) noexcept
        : m_out(out) {}
    void Write(const char* text, std::size_t length) override {
        m_out.write(text, static_cast<std::streamsize>(length));
    }

private:
    std::ostream& m_out;
};

class StringSink final : public Sink {
public:
    void Write(const char* text, std::size_t length) override {
        m_text.append(text, static_cast<oru::string_t::size_type>(length));
    }
    // The string stays owned by the sink; the printers move it out as their last step.
    oru::string_t& Result() noexcept { return m_text; }

private:
    oru::string_t m_text;
};

} // namespace crypto::tvs::common_objects::detail
