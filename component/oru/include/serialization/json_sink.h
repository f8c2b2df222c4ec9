// Where the JSON writer puts its characters.
//
// Each operation returns how many characters it wrote; the sink remembers in its ok flag whether
// everything so far was written.
#pragma once

#include "rtl/string.h"

#include "platform/locale_text.h"

#include <cstdint>

namespace oru::json {

class Sink {
public:
    virtual std::uint32_t Put(char c) = 0;
    virtual std::uint32_t PutRepeated(char c, std::uint32_t n) = 0;
    virtual std::uint32_t PutRange(const char* begin, const char* end) = 0;

    bool Ok() const noexcept { return m_ok; }

protected:
    ~Sink() = default;
    bool m_ok = true;
};

// Appends the bytes to a narrow string; a failed allocation clears the ok flag.
class StringSink final : public Sink {
public:
    explicit StringSink(string_t& out) noexcept
        : m_out(out) {}

    std::uint32_t Put(char c) override { return PutRange(&c, &c + 1); }
    std::uint32_t PutRepeated(char c, std::uint32_t n) override;
    std::uint32_t PutRange(const char* begin, const char* end) override;

private:
    string_t& m_out;
};

// Widens each byte through the C library's current locale and appends the characters to a UTF-16
// string. The conversion state runs on from byte to byte, so a character of several bytes appears
// with its last byte. A byte that does not convert is not written (and not counted); only a failed
// allocation clears the ok flag.
class WideStringSink final : public Sink {
public:
    explicit WideStringSink(wstring_t& out) noexcept
        : m_out(out) {}

    std::uint32_t Put(char c) override;
    std::uint32_t PutRepeated(char c, std::uint32_t n) override;
    std::uint32_t PutRange(const char* begin, const char* end) override;

private:
    wstring_t& m_out;
    platform::multibyte_state m_state;
};

} // namespace oru::json
