/*
 * Converts between typed variants and the text of JSON value nodes. WriteValue takes the text from
 * a converter if one is given, otherwise from the variant's own type, and changes the node only
 * when the text is complete. ReadValue goes the other way: it parses the node's text as the type
 * the variant already has, or as the type GuessType picks from the text when the variant is empty.
 * The parsers and writers for single types in between are kept in step, so that integers, doubles
 * and times written here can be read again. Problems are reported as result codes, and exceptions
 * are turned into such codes at the two entry points.
 */
#include "serialization/json_value.h"

#include "rtl/exception_to_result.h"
#include "rtl/text_conversion.h"
#include "system/datetime.h"
#include "util/format.h"

#include "platform/errors.h"
#include "platform/file_time.h"

#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

namespace oru::json {

namespace {

using types::byte_range;
using types::byte_vector;
using types::variant_t;
namespace vt = types::vt;

const char datetime_source_path[] = "serialization/source/json_value";

// The view does not own the characters; it is valid only while the string lives unchanged.
std::string_view View(const string_t& text) {
    return {text.data(), text.size()};
}

// Equal-length digit texts compared byte by byte.
bool NotGreater(std::string_view text, std::string_view limit) {
    return std::memcmp(text.data(), limit.data(), limit.size()) <= 0;
}

// Compares numbers as text, so values too big for any integer type need no parsing. A shorter text
// fits; at equal length the byte order of digits is their numeric order, so "4294967296" fails
// against "4294967295" at the last digit. A limit that starts with "-" works for negative texts,
// because the first bytes are then equal. A text with leading zeros would be judged by its length.
bool FitsLimit(std::string_view text, std::string_view limit) {
    return text.size() < limit.size() || (text.size() == limit.size() && NotGreater(text, limit));
}

// --- integers ----------------------------------------------------------------------------------

// An optional "-" and one or more decimal digits that fill the whole text; false also when the
// magnitude passes 64 bits.
bool ParseDecimal(std::string_view text, bool& negative, std::uint64_t& magnitude) {
    std::size_t i = 0;
    negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;
    // Refuses both the empty text and a lone "-".
    if (i == text.size())
        return false;
    magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the 64-bit value never wraps. With 1844674407370955161 read
        // so far, a next digit 5 gives exactly the maximum and passes, while for a 6 the bound
        // drops to 1844674407370955160 and the text is refused.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

// Parses an integer of Int's type into `*out`. Decision: a value outside the type's range fails with
// 0x80000040 instead of being cut to the type's width, so that a stored number never reads back as
// another one.
template <class Int>
ResultCode ParseInteger(std::string_view text, void* out) {
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!ParseDecimal(text, negative, magnitude))
        return codes::unexpected;
    using Limits = std::numeric_limits<Int>;
    const auto max = static_cast<std::uint64_t>(Limits::max());
    // A signed type reaches one further below zero than above: 128 against 127 for int8. For
    // unsigned types the bound is 0, so of the negative texts only "-0" is accepted.
    const std::uint64_t max_negative = Limits::is_signed ? max + 1 : 0;
    // Past this check, a negative result is built as -(magnitude - 1) - 1, so that the lowest
    // value needs no positive counterpart. For -128 that is -127 - 1. For "-0" the subtraction
    // wraps to all ones, which reads as -1 when signed, and 1 - 1 gives 0.
    if (negative ? magnitude > max_negative : magnitude > max)
        return codes::unexpected;
    *static_cast<Int*>(out) = negative ? static_cast<Int>(-static_cast<std::int64_t>(magnitude - 1) - 1)
                                       : static_cast<Int>(magnitude);
    return codes::no_error;
}

void AppendDecimal(string_t& out, std::uint64_t value) {
    // The largest 64-bit value, 18446744073709551615, has exactly 20 digits.
    char digits[20];
    int n = 0;
    // Runs at least once, so that 0 is written as "0". The digits come out lowest first and are
    // appended in reverse.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        out.append(digits[--n]);
}

void AppendSigned(string_t& out, std::int64_t value) {
    if (value < 0) {
        out.append('-');
        // The subtraction is unsigned because the lowest int64 has no positive counterpart; it
        // gives 9223372036854775808 without signed overflow.
        AppendDecimal(out, 0 - static_cast<std::uint64_t>(value));
    } else {
        AppendDecimal(out, static_cast<std::uint64_t>(value));
    }
}

// Fills up with zeros but never cuts: at width 2, 7 becomes "07" and 123 stays "123".
void AppendPadded(string_t& out, std::uint64_t value, int width) {
    string_t digits;
    AppendDecimal(digits, value);
    for (int i = static_cast<int>(digits.size()); i < width; ++i)
        out.append('0');
    out.append(digits);
}

// --- double ------------------------------------------------------------------------------------

ResultCode ParseDouble(std::string_view text, double& out) {
    std::istringstream in{std::string(text)};
    // The classic locale fixes "." as the decimal point, whatever global locale the program has
    // set. AppendDouble has to use the same one.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    if (in.fail())
        return codes::unexpected;
    out = value;
    return codes::no_error;
}

void AppendDouble(string_t& out, double value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // One digit before the point and 16 after it make 17 significant digits, enough for a double
    // to read back as the same value: 0.1 is written as "1.0000000000000001e-01". The exponent is
    // always there, so GuessType recognises the text as real.
    text.setf(std::ios::scientific, std::ios::floatfield);
    text.precision(16);
    text << value;
    const std::string s = text.str();
    out.append(s.data(), static_cast<string_t::size_type>(s.size()));
}

// --- date-time ---------------------------------------------------------------------------------

class Cursor {
public:
    explicit Cursor(std::string_view text)
        : m_text(text) {}

    // A character that does not match leaves the position alone, so the caller can try another
    // one, as ParseDateTime does with ' ' and 'T'.
    bool Take(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // An optional "-" and one or more decimal digits, within 32 bits.
    bool Number(std::int64_t& value) {
        const bool negative = Take('-');
        const std::size_t first = m_at;
        value = 0;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
            value = value * 10 + (m_text[m_at++] - '0');
            // Checked after each digit, so `value` stays far below the 64-bit limit however long
            // the digit run is. The position has moved by then, which is why callers give up on
            // false.
            if (value > 0xFFFFFFFFll)
                return false;
        }
        if (negative)
            value = -value;
        // Refuses a field without digits, including a lone "-".
        return m_at != first;
    }
    bool AtEnd() const { return m_at == m_text.size(); }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// Reports a refused date with its fields in readable form, such as "2024-02-30 10:05:00.000". The
// exception does not leave this source: ReadValue catches it and returns a result code.
[[noreturn]] void ThrowTimeSystemError(std::uint32_t error, const std::int64_t (&fields)[7]) {
    wstring_t message(u"Cannot convert system time to file time: ");
    format::FormatSpec spec;
    spec.fill = u'0';
    // Entry i - 1 stands before field i, so seven fields need six separators.
    const char16_t separators[] = {u'-', u'-', u' ', u':', u':', u'.'};
    const std::int32_t widths[] = {4, 2, 2, 2, 2, 2, 3};
    for (int i = 0; i < 7; ++i) {
        if (i > 0)
            message.append(separators[i - 1]);
        spec.width = widths[i];
        // The sign is written separately, because the number itself is formatted as an unsigned
        // magnitude.
        if (fields[i] < 0)
            message.append(u'-');
        format::AppendUnsigned(message, spec,
                               static_cast<std::uint64_t>(fields[i] < 0 ? -fields[i] : fields[i]), 10);
    }
    datetime::TimeSystemError e;
    e.SetCode(ResultFromWin32Error(error));
    e.SetFile(datetime_source_path).SetLine(__LINE__).SetMessage(message);
    throw e;
}

// Calendar fields (year, month, day, hour, minute, second, milliseconds) to a file time. Decision: a
// field that does not fit the calendar record is refused like a field the calendar refuses, rather
// than cut to 16 bits.
std::uint64_t FileTimeFromFields(const std::int64_t (&fields)[7]) {
    platform::system_time time;
    // Has to keep the order of `fields`, which is fixed by ParseDateTime and also used by the
    // error message.
    std::uint16_t* const targets[] = {&time.year,   &time.month,  &time.day,         &time.hour,
                                      &time.minute, &time.second, &time.milliseconds};
    for (int i = 0; i < 7; ++i) {
        if (fields[i] < 0 || fields[i] > 0xFFFF)
            ThrowTimeSystemError(platform::error_invalid_parameter, fields);
        *targets[i] = static_cast<std::uint16_t>(fields[i]);
    }
    std::uint64_t file_time = 0;
    if (const std::uint32_t error = platform::system_time_to_file_time(time, file_time); error != 0)
        ThrowTimeSystemError(error, fields);
    return file_time;
}

ResultCode ParseDateTime(std::string_view text, std::uint64_t& out) {
    Cursor in(text);
    std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micro = 0;
    // The chain stops at the first part that does not match. Either a blank, which AppendDateTime
    // writes, or a 'T' may separate date and time.
    const bool fields_ok = in.Number(year) && in.Take('-') && in.Number(month) && in.Take('-') &&
                           in.Number(day) && (in.Take(' ') || in.Take('T')) && in.Number(hour) &&
                           in.Take(':') && in.Number(minute) && in.Take(':') && in.Number(second);
    if (!fields_ok || month == 0)
        return codes::unexpected;
    // The fraction is optional and read as a count of microseconds, matching the six digits that
    // AppendDateTime writes: ".000123" is 123.
    if (in.Take('.') && !in.Number(micro))
        return codes::unexpected;
    int offset_sign = 0;
    std::int64_t offset_hours = 0, offset_minutes = 0;
    // A text with neither 'Z' nor an offset is taken as UTC too, since the sign then stays 0.
    if (!in.Take('Z')) {
        offset_sign = in.Take('+') ? 1 : (in.Take('-') ? -1 : 0);
        if (offset_sign != 0 && !(in.Number(offset_hours) && in.Take(':') && in.Number(offset_minutes)))
            return codes::unexpected;
    }
    if (!in.AtEnd())
        return codes::unexpected;
    // A negative fraction is passed on unchanged, so that FileTimeFromFields refuses it like any
    // other negative field.
    const std::int64_t milliseconds = micro < 0 ? micro : micro / 1000;
    const std::int64_t fields[7] = {year, month, day, hour, minute, second, milliseconds};
    // The result is UTC: a "+" offset is subtracted, a "-" offset added.
    __int128 ticks = FileTimeFromFields(fields);
    // The calendar record stops at milliseconds, so the rest is added in ticks of 100 ns: of
    // 123456 microseconds, 123 ms went into the fields and 456 become 4560 ticks.
    ticks += (micro % 1000) * 10;
    // "+02:00" takes off 120 minutes, so 12:00 becomes 10:00 UTC. An offset field may have up to
    // 32 bits, and that many hours in ticks would pass 64 bits; with 128 bits the range check
    // below sees the true result.
    ticks -= static_cast<__int128>(offset_sign) * (offset_hours * 60 + offset_minutes) * 60 *
             static_cast<__int128>(platform::file_time_ticks_per_second);
    if (ticks < 0 || ticks > static_cast<__int128>(std::numeric_limits<std::uint64_t>::max()))
        return codes::unexpected;
    // An offset may carry the last calendar day (year 30827) past what the calendar can write back;
    // reading accepts only the times that writing can give again.
    platform::system_time writable;
    if (platform::file_time_to_system_time(static_cast<std::uint64_t>(ticks), writable) != 0)
        return codes::unexpected;
    out = static_cast<std::uint64_t>(ticks);
    return codes::no_error;
}

void AppendDateTime(string_t& out, std::uint64_t file_time) {
    if (file_time == std::numeric_limits<std::uint64_t>::max())
        return; // the "no time" value writes an empty text
    platform::system_time time;
    datetime::ToSystemTime(file_time, time);
    // Takes the milliseconds from the calendar record and the finer part from the ticks. For
    // 1234567 ticks into a second that is 123 * 1000 + 4567 / 10 = 123456; the last tick digit is
    // dropped, so times are kept to the microsecond.
    const std::uint64_t micro = std::uint64_t{time.milliseconds} * 1000 + (file_time % 10000) / 10;
    AppendDecimal(out, time.year);
    const std::uint16_t two_digit[] = {time.month, time.day, time.hour, time.minute, time.second};
    const char separators[] = {'-', '-', ' ', ':', ':'};
    for (int i = 0; i < 5; ++i) {
        out.append(separators[i]);
        AppendPadded(out, two_digit[i], 2);
    }
    out.append('.');
    AppendPadded(out, micro, 6);
}

// --- bytes -------------------------------------------------------------------------------------

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Blanks are skipped; each group of one or two hexadecimal digits is one byte.
ResultCode ParseHex(std::string_view text, byte_vector& out) {
    // "a 1f2" gives the bytes 0a, 1f and 02: a digit stands alone when a blank or the end follows
    // it. On an error the bytes read so far stay in `out`, so callers pass a fresh vector.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        int value = HexDigit(text[i++]);
        if (value < 0)
            return codes::unexpected;
        if (i < text.size() && HexDigit(text[i]) >= 0)
            value = value * 16 + HexDigit(text[i++]);
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return codes::no_error;
}

void AppendHex(string_t& out, const std::uint8_t* begin, const std::uint8_t* end) {
    static const char hex[] = "0123456789abcdef";
    // Three characters for each byte cover its two digits and the blank before it; the first byte
    // has no blank, so one is left over.
    out.reserve_extra(nullptr, static_cast<string_t::size_type>(3 * static_cast<std::uint64_t>(end - begin)));
    for (const std::uint8_t* p = begin; p != end; ++p) {
        if (p != begin)
            out.append(' ');
        out.append(hex[*p >> 4]);
        out.append(hex[*p & 0xF]);
    }
}

// --- by type -----------------------------------------------------------------------------------

// Parses the text as `type` into the value of that type at `target`.
ResultCode ParseByType(std::uint32_t type, std::string_view text, void* target) {
    // The target must be an object of exactly this type. The cases write to it only after the text
    // has been parsed, which matters for by-pointer variants, where the target is the caller's own
    // object.
    switch (type) {
    case vt::boolean:
        // Only these two lower-case words are accepted; numbers do not count as booleans.
        if (text != "true" && text != "false")
            return codes::unexpected;
        *static_cast<bool*>(target) = text == "true";
        return codes::no_error;
    case vt::int8:
        return ParseInteger<std::int8_t>(text, target);
    case vt::int16:
        return ParseInteger<std::int16_t>(text, target);
    case vt::int32:
        return ParseInteger<std::int32_t>(text, target);
    case vt::int64:
        return ParseInteger<std::int64_t>(text, target);
    case vt::uint8:
        return ParseInteger<std::uint8_t>(text, target);
    case vt::uint16:
        return ParseInteger<std::uint16_t>(text, target);
    case vt::uint32:
        return ParseInteger<std::uint32_t>(text, target);
    case vt::uint64:
        return ParseInteger<std::uint64_t>(text, target);
    case vt::real:
        return ParseDouble(text, *static_cast<double*>(target));
    case vt::datetime:
        return ParseDateTime(text, *static_cast<std::uint64_t*>(target));
    case vt::string: {
        auto& out = *static_cast<string_t*>(target);
        out = string_t(text.data(), static_cast<string_t::size_type>(text.size()), out.allocator());
        return codes::no_error;
    }
    case vt::wstring: {
        // Built with the target's allocator, so that the swap stays within one allocator.
        wstring_t decoded(static_cast<wstring_t*>(target)->allocator());
        if (const ResultCode code = FromUtf8(text.data(), text.size(), decoded); Failed(code))
            return code;
        static_cast<wstring_t*>(target)->swap(decoded);
        return codes::no_error;
    }
    case vt::bytes: {
        byte_vector decoded;
        if (const ResultCode code = ParseHex(text, decoded); Failed(code))
            return code;
        // The range is a fixed buffer: on entry its length is the room available, on success `end`
        // is moved to just after the data. With 16 bytes of room, "0a 1f" leaves a range of 2, so
        // reusing the whole buffer means setting `end` again.
        auto& range = *static_cast<byte_range*>(target);
        if (decoded.size() > static_cast<std::size_t>(range.end - range.begin))
            return codes::out_of_space;
        // An empty vector may have a null data pointer, which memcpy does not allow even for zero
        // bytes.
        if (!decoded.empty())
            std::memcpy(range.begin, decoded.data(), decoded.size());
        range.end = range.begin + decoded.size();
        return codes::no_error;
    }
    case vt::byte_vector: {
        auto& out = *static_cast<byte_vector*>(target);
        byte_vector decoded(out.allocator());
        if (const ResultCode code = ParseHex(text, decoded); Failed(code))
            return code;
        out.swap(decoded);
        return codes::no_error;
    }
    default:
        return codes::not_initialized;
    }
}

// Where a variant of a type that holds its value in place keeps it.
void* PayloadOf(variant_t& value) {
    // The types listed here are the ones with a text form. The others, by-pointer types among
    // them, give null, and the two entry points deal with that themselves.
    switch (value.type()) {
    case vt::boolean:
        return &value.as_bool();
    case vt::int8:
        return &value.as_int8();
    case vt::int16:
        return &value.as_int16();
    case vt::int32:
        return &value.as_int32();
    case vt::int64:
        return &value.as_int64();
    case vt::uint8:
        return &value.as_uint8();
    case vt::uint16:
        return &value.as_uint16();
    case vt::uint32:
        return &value.as_uint32();
    case vt::uint64:
        return &value.as_uint64();
    case vt::real:
        return &value.as_double();
    case vt::datetime:
        return &value.as_datetime();
    case vt::string:
        return &value.as_string();
    case vt::wstring:
        return &value.as_wstring();
    case vt::bytes:
        return &value.as_bytes();
    case vt::byte_vector:
        return &value.as_byte_vector();
    default:
        return nullptr;
    }
}

// The text of the value of `type` at `source`; `quoted` as the table of text forms says.
ResultCode TextOf(std::uint32_t type, const void* source, string_t& out, bool& quoted) {
    // Numbers and booleans return from the first switch without quotes; whatever passes it is
    // quoted text. The flag matters when reading: GuessType takes quoted text as wstring, so a
    // date-time or bytes value comes back as itself only if the caller's variant names the type.
    quoted = false;
    switch (type) {
    case vt::boolean:
        out.append(*static_cast<const bool*>(source) ? "true" : "false");
        return codes::no_error;
    case vt::int8:
        AppendSigned(out, *static_cast<const std::int8_t*>(source));
        return codes::no_error;
    case vt::int16:
        AppendSigned(out, *static_cast<const std::int16_t*>(source));
        return codes::no_error;
    case vt::int32:
        AppendSigned(out, *static_cast<const std::int32_t*>(source));
        return codes::no_error;
    case vt::int64:
        AppendSigned(out, *static_cast<const std::int64_t*>(source));
        return codes::no_error;
    case vt::uint8:
        AppendDecimal(out, *static_cast<const std::uint8_t*>(source));
        return codes::no_error;
    case vt::uint16:
        AppendDecimal(out, *static_cast<const std::uint16_t*>(source));
        return codes::no_error;
    case vt::uint32:
        AppendDecimal(out, *static_cast<const std::uint32_t*>(source));
        return codes::no_error;
    case vt::uint64:
        AppendDecimal(out, *static_cast<const std::uint64_t*>(source));
        return codes::no_error;
    case vt::real:
        AppendDouble(out, *static_cast<const double*>(source));
        return codes::no_error;
    default:
        break;
    }
    quoted = true;
    switch (type) {
    case vt::datetime:
        AppendDateTime(out, *static_cast<const std::uint64_t*>(source));
        return codes::no_error;
    case vt::string:
        out.append(*static_cast<const string_t*>(source));
        return codes::no_error;
    case vt::wstring: {
        const auto& text = *static_cast<const wstring_t*>(source);
        AppendUtf8(out, text.data(), text.size());
        return codes::no_error;
    }
    case vt::bytes: {
        const auto& range = *static_cast<const byte_range*>(source);
        AppendHex(out, range.begin, range.end);
        return codes::no_error;
    }
    case vt::byte_vector: {
        const auto& bytes = *static_cast<const byte_vector*>(source);
        AppendHex(out, bytes.begin(), bytes.end());
        return codes::no_error;
    }
    default:
        return codes::not_initialized;
    }
}

ResultCode TextFromConverter(const variant_t& value, IValueConverter& converter, string_t& text) {
    // The first try uses the room the string already has, which may save a second call. If the
    // converter needs 40 characters and reports buffer_too_small, the string grows to 40 and it is
    // asked once more.
    text.resize(text.capacity());
    std::uint32_t size = text.size();
    ResultCode code = converter.ToText(value, text.data(), &size);
    if (code == codes::buffer_too_small) {
        text.resize(size);
        code = converter.ToText(value, text.data(), &size);
    }
    if (Failed(code))
        return code;
    // A success that claims more characters than the buffer holds is refused, because the resize
    // below would then take in characters that nobody wrote.
    if (size > text.size())
        return codes::buffer_too_small;
    text.resize(size);
    return codes::no_error;
}

} // namespace

std::uint32_t GuessType(const ValueNode& node) {
    if (node.Quoted())
        return vt::wstring;
    const std::string_view text = View(node.Text());
    // Has to come before the search for an exponent: both words contain an "e" and would otherwise
    // be taken as real.
    if (text == "true" || text == "false")
        return vt::boolean;
    if (text.find_first_of(".Ee") != std::string_view::npos)
        return vt::real;
    if (!text.empty() && text[0] == '-') {
        // The negative limits are one short of the lowest value of the type, so "-5" gives int32
        // and "-2147483648" gives int64.
        if (FitsLimit(text, "-2147483647"))
            return vt::int32;
        return FitsLimit(text, "-9223372036854775807") ? vt::int64 : vt::real;
    }
    // Numbers without a sign get unsigned types: "5" is uint32, "4294967296" is uint64, and
    // "18446744073709551616", one past the 64-bit maximum, becomes real.
    if (FitsLimit(text, "4294967295"))
        return vt::uint32;
    return FitsLimit(text, "18446744073709551615") ? vt::uint64 : vt::real;
}

ResultCode WriteValue(ValueNode& node, const variant_t& value, IValueConverter* converter) {
    try {
        string_t text;
        // Text from a converter keeps this default, so it is stored in quotes even when it looks
        // like a number.
        bool quoted = true;
        if (converter) {
            if (const ResultCode code = TextFromConverter(value, *converter, text); Failed(code))
                return code;
        } else {
            std::uint32_t type = value.type();
            // The cast only allows PayloadOf to be shared with reading; TextOf takes the address
            // as const and changes nothing.
            const void* source = PayloadOf(const_cast<variant_t&>(value));
            // A by-pointer type is the plain type's number plus vt::by_pointer. PayloadOf gives
            // null for it, so the source is the pointer the variant holds.
            if (type > vt::by_pointer) {
                type -= vt::by_pointer;
                source = value.as_pointer();
                if (!source)
                    return codes::invalid_argument;
            }
            // A null source here means that PayloadOf does not know the type, as with an empty
            // variant.
            if (type == vt::object || type == vt::typed_object || !source)
                return codes::not_initialized;
            if (const ResultCode code = TextOf(type, source, text, quoted); Failed(code))
                return code;
        }
        // The node is changed only now, so an earlier failure leaves its text and its quotes as
        // they were.
        node.Text().swap(text);
        node.SetQuoted(quoted);
        return codes::no_error;
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode ReadValue(const ValueNode& node, variant_t& value, IValueConverter* converter) {
    try {
        const std::string_view text = View(node.Text());
        // The converter gets the bare text and decides the type itself; neither the quotes nor the
        // variant's type are looked at here.
        if (converter)
            return converter->FromText(text.data(), static_cast<std::uint32_t>(text.size()), value);
        // The type the variant arrives with is the caller's request. Only an empty variant lets
        // the text decide.
        const std::uint32_t type = value.empty() ? GuessType(node) : value.type();
        if (type > vt::by_pointer) {
            if (!value.as_pointer())
                return codes::invalid_argument;
            // The result goes straight into the caller's object, and the variant keeps its
            // pointer.
            return ParseByType(type - vt::by_pointer, text, value.as_pointer());
        }
        // Parsed into a copy, so that a failure leaves the variant as it was.
        variant_t parsed;
        // ParseByType does not allocate for a byte range but writes into the room it describes, so
        // this type needs the caller's existing range.
        if (type == vt::bytes)
            parsed = value;
        else
            parsed.reset(type);
        void* target = PayloadOf(parsed);
        // Reached for types without a text form, such as objects.
        if (!target)
            return codes::not_initialized;
        if (const ResultCode code = ParseByType(type, text, target); Failed(code))
            return code;
        value = std::move(parsed);
        return codes::no_error;
    } catch (...) {
        // The exception for a date the calendar refuses, such as 2024-02-30, becomes a result code
        // here.
        return CurrentExceptionToResult();
    }
}

} // namespace oru::json
