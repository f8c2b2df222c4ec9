/*
 * Builds one trace line in a record opened on the tracer: the constructor writes a prefix with
 * source file, line number and function name, chained calls append values, and Commit ends the
 * line. If the record has no buffer the object is inactive and every append does nothing, so
 * callers can chain without testing. The function name is cut out of the compiler's signature
 * text, and the unnamed namespace gets one spelling whichever compiler produced it.
 */
#include "tvs/tvs_trace.h"

#include "tvs/tvs_result_codes.h"
#include "util/trace_result.h"

#include <cstring>

namespace crypto::tvs::trace {

namespace {

constexpr char clang_anonymous[] = "(anonymous namespace)";
constexpr char gcc_anonymous[] = "{anonymous}";

} // namespace

// For "void a::B::F(int) const" the result spans a::B::F. Null input gives two null pointers, and
// text without a closing parenthesis is returned whole, up to the template suffix.
void QualifiedName(const char* pretty, const char** begin, const char** end) {
    *begin = *end = pretty;
    if (!pretty)
        return;
    const char* stop = pretty + std::strlen(pretty);
    // A template's " [with T = ...]" suffix.
    if (const char* with = std::strstr(pretty, " [with "))
        stop = with;
    // The parameter list: the parenthesis that closes last, matched back to where it opens.
    const char* close = stop;
    while (close > pretty && close[-1] != ')')
        --close;
    if (close == pretty) {
        *end = stop;
        return;
    }
    int depth = 0;
    const char* open = close;
    while (open > pretty) {
        --open;
        if (*open == ')')
            ++depth;
        else if (*open == '(' && --depth == 0)
            break;
    }
    // The name runs back to the blank that ends the return type (outside brackets and parentheses).
    const char* start = open;
    // Blanks inside brackets belong to the name, as in (anonymous namespace)::F. An operator<
    // leaves the depth at -1, which is why the blank is tested with depth <= 0.
    depth = 0;
    while (start > pretty) {
        const char c = start[-1];
        if (c == '>' || c == ')')
            ++depth;
        else if (c == '<' || c == '(')
            --depth;
        else if (c == ' ' && depth <= 0)
            break;
        --start;
    }
    *begin = start;
    *end = open;
}

// The comma expression opens the record before m_line is built on it, so m_record must be declared
// ahead of m_line and m_active.
TvsTraceLine::TvsTraceLine(oru::ITracer* tracer, std::uint32_t level, const char* file, int source_line,
                           const char* pretty_function) noexcept
    : m_line((m_record.Begin(tracer, level), m_record))
    , m_active(m_record.buffer != nullptr) {
    if (!m_active)
        return;
    Text("tvs\t");
    if (file) {
        if (const char* slash = std::strrchr(file, '\\'))
            file = slash + 1;
    }
    Text(file ? file : "(null)");
    Text("(").Decimal(source_line).Text(")\t");
    const char* begin;
    const char* end;
    QualifiedName(pretty_function, &begin, &end);
    // Written as GCC names the unnamed namespace, whichever compiler built the unit.
    const std::size_t marker = sizeof(clang_anonymous) - 1;
    for (const char* p = begin; p < end;) {
        if (static_cast<std::size_t>(end - p) >= marker && std::memcmp(p, clang_anonymous, marker) == 0) {
            Text(gcc_anonymous);
            p += marker;
        } else {
            // The marker can only begin at a parenthesis, so text is copied up to the next one.
            // Starting at p + 1 guarantees progress when the parenthesis at p opens something
            // else.
            const char* next = p + 1;
            while (next < end && *next != '(')
                ++next;
            Text(p, static_cast<std::size_t>(next - p));
            p = next;
        }
    }
    Text("(").Decimal(source_line).Text(")\t");
}

TvsTraceLine& TvsTraceLine::Text(const char* text) noexcept {
    return text ? Text(text, std::strlen(text)) : *this;
}

TvsTraceLine& TvsTraceLine::Text(const char* text, std::size_t length) noexcept {
    if (m_active && length)
        if (char* at = m_line.Reserve(static_cast<std::uint32_t>(length)))
            std::memcpy(at, text, length);
    return *this;
}

TvsTraceLine& TvsTraceLine::Decimal(std::int64_t value) noexcept {
    if (value < 0) {
        Text("-");
        // Negated as unsigned, so the smallest 64-bit value does not overflow.
        return Unsigned(0 - static_cast<std::uint64_t>(value));
    }
    return Unsigned(static_cast<std::uint64_t>(value));
}

TvsTraceLine& TvsTraceLine::Unsigned(std::uint64_t value) noexcept {
    // Twenty digits hold the largest 64-bit value. They are filled from the right: 42 puts 2 at
    // index 19 and 4 at index 18, and the text starts at 18.
    char digits[20];
    int n = 0;
    do {
        digits[19 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    return Text(digits + 20 - n, static_cast<std::size_t>(n));
}

TvsTraceLine& TvsTraceLine::Address(const void* address) noexcept {
    auto value = reinterpret_cast<std::uintptr_t>(address);
    char digits[2 + 2 * sizeof(value)];
    int n = 0;
    do {
        digits[sizeof(digits) - 1 - n++] = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value);
    Text("0x");
    return Text(digits + sizeof(digits) - n, static_cast<std::size_t>(n));
}

TvsTraceLine& TvsTraceLine::Result(oru::ResultCode code) noexcept {
    if (m_active)
        oru::trace::PutResult(m_line, oru::trace::ResultPrinter{code, oru::GetResultCodeText});
    return *this;
}

TvsTraceLine& TvsTraceLine::Tvs(TvsResult result) noexcept {
    if (m_active)
        PrintTvsResult(m_line, result);
    return *this;
}

TvsTraceLine& TvsTraceLine::Flags(std::uint32_t value, const FlagName* names, std::size_t count,
                                  const char* zero_word) noexcept {
    if (!m_active)
        return *this;
    oru::trace::PutHex32(m_line, value);
    Text(" {");
    if (value == 0) {
        Text(zero_word);
    } else {
        std::uint32_t rest = value;
        bool first = true;
        // Names come out from the lowest bit up, whatever the table order, and an entry matches
        // only if it holds exactly one bit. With value 5 and a single name A for bit 1, the braces
        // hold A and then <UNKNOWN> with the remaining 4.
        for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
            if (!(rest & bit))
                continue;
            for (std::size_t i = 0; i < count; ++i) {
                if (names[i].bit == bit) {
                    Text(first ? "" : "|").Text(names[i].name);
                    first = false;
                    rest &= ~bit;
                    break;
                }
            }
        }
        if (rest) {
            Text(first ? "" : "|").Text("<UNKNOWN>(");
            oru::trace::PutHex32(m_line, rest);
            Text(")");
        }
    }
    Text("}");
    return *this;
}

void TvsTraceLine::Commit() noexcept {
    if (m_active)
        m_line.Commit();
    // From here on, appends and a second Commit do nothing.
    m_active = false;
}

} // namespace crypto::tvs::trace
