/*
 * Converts variants to attribute text and back. Both public functions first choose a path: a
 * caller's converter takes over the whole conversion, otherwise PayloadOf resolves the variant to
 * a base type and an address, and a switch on that type does the work. PayloadToText and
 * TextToPayload are the two directions and must handle the same types with the same C++
 * representation. Text on its way out is also checked with IsValidText, whichever path made it.
 * Exceptions end at the public functions, where they become result codes.
 */
#include "xml_value.h"

#include "xml_document.h"

#include "rtl/exception_to_result.h"
#include "rtl/text_conversion.h"

#include <QByteArray>
#include <QLocale>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace tl_service::xml {
namespace {

namespace vt = oru::types::vt;
using oru::types::byte_vector;
using oru::types::variant_t;

// The value's base type and the address of its payload (in the variant or behind its pointer).
struct Payload {
    // Picks the cast in the two switches below; it no longer carries the pointer bit of a pointer
    // form.
    std::uint32_t type;
    // Untyped, so each case must cast it to exactly the C++ type that belongs to `type`. It can be
    // null for a pointer form, which both callers test before use.
    void* address;
};

Payload PayloadOf(variant_t& value) {
    const std::uint32_t type = value.type();
    // Matched as a whole before the general mask below, so the type comes back as exactly
    // vt::byte_vector.
    if (type == (vt::by_pointer | vt::byte_vector))
        return {vt::byte_vector, value.as_pointer()};
    // A pointer to an int32 gives int32 and the address pointed at, so a later write changes the
    // target and leaves the variant's own pointer as it is.
    if (type & vt::by_pointer)
        return {type & ~vt::by_pointer, value.as_pointer()};
    switch (type) {
    case vt::boolean:
        return {type, &value.as_bool()};
    case vt::string:
        return {type, &value.as_string()};
    case vt::wstring:
        return {type, &value.as_wstring()};
    case vt::bytes:
        return {type, &value.as_bytes()};
    case vt::byte_vector:
        return {type, &value.as_byte_vector()};
    default:
        // Types without a text form also land here; the default cases of the two switches turn
        // them down before the address is read.
        return {type, &value.as_uint64()}; // every number starts at the payload's first byte
    }
}

template <class T>
std::string Decimal(const void* address) {
    // Widening to the 64-bit type of the same signedness keeps the value: an int8 of -5 gives
    // "-5", a uint8 of 200 gives "200".
    const T number = *static_cast<const T*>(address);
    if constexpr (std::is_signed_v<T>)
        return std::to_string(static_cast<long long>(number));
    else
        return std::to_string(static_cast<unsigned long long>(number));
}

// Takes a half-open range, so equal pointers give an empty text. The high half comes first: 0x0F
// becomes "0f".
std::string Hex(const std::uint8_t* first, const std::uint8_t* last) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(static_cast<std::size_t>(last - first) * 2);
    for (; first != last; ++first) {
        text += digits[*first >> 4];
        text += digits[*first & 0xF];
    }
    return text;
}

// The inverse of Hex, but either letter case is read. `bytes` changes only on success.
bool ParseHex(const std::string& text, std::string& bytes) {
    if (text.size() % 2 != 0)
        return false;
    const QByteArray decoded = QByteArray::fromHex(QByteArray::fromStdString(text));
    // fromHex skips what is not a digit, so the result comes out short: "1g2h" yields the single
    // byte 0x12, and 1 * 2 is not 4.
    if (static_cast<std::size_t>(decoded.size()) * 2 != text.size())
        return false; // a byte that is not a digit
    // The size test alone misses a single stray character: "12g4" has three digits, which fromHex
    // pads to the two bytes 01 24, and 2 * 2 is 4.
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    bytes.assign(decoded.constData(), static_cast<std::size_t>(decoded.size()));
    return true;
}

// A whole unsigned number in decimal or with "0x"; false when it does not fit 64 bits.
bool ParseUnsigned(const std::string& text, std::uint64_t& out) {
    // A bare "0x" is too short to count as hexadecimal; it is then read as decimal and fails at
    // the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const QByteArray digits = QByteArray::fromStdString(hex ? text.substr(2) : text);
    // toULongLong would accept a leading space or plus sign, so " 5" and "+5" are stopped here. A
    // letter at the start of decimal text passes this test and fails in the conversion.
    if (digits.isEmpty() || !std::isxdigit(static_cast<unsigned char>(digits[0])))
        return false;
    bool ok = false;
    out = digits.toULongLong(&ok, hex ? 16 : 10);
    return ok;
}

// Takes off one minus sign and leaves the rest to ParseUnsigned, so "-0x10" gives -16, while "--5"
// fails on its second sign.
bool ParseSigned(const std::string& text, std::int64_t& out) {
    const bool negative = !text.empty() && text[0] == '-';
    std::uint64_t magnitude = 0;
    if (!ParseUnsigned(negative ? text.substr(1) : text, magnitude))
        return false;
    const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further: 9223372036854775808 is accepted with a minus sign and
    // refused without one.
    if (magnitude > limit + (negative ? 1 : 0))
        return false;
    // The subtraction is done unsigned, where wrapping is defined; negating the signed minimum
    // would overflow. A magnitude of 2^63 wraps to itself and converts to the minimum.
    out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

template <class T>
bool StoreInteger(const std::string& text, void* address) {
    // The text is read at 64 bits and compared with the limits of T before narrowing. For int8,
    // "200" parses but exceeds 127, so the call fails and the target keeps its old value.
    if constexpr (std::is_signed_v<T>) {
        std::int64_t number = 0;
        if (!ParseSigned(text, number) || number < std::numeric_limits<T>::min() ||
            number > std::numeric_limits<T>::max())
            return false;
        *static_cast<T*>(address) = static_cast<T>(number);
    } else {
        // ParseUnsigned takes no sign, so "-1" fails here instead of wrapping to a large number.
        std::uint64_t number = 0;
        if (!ParseUnsigned(text, number) || number > std::numeric_limits<T>::max())
            return false;
        *static_cast<T*>(address) = static_cast<T>(number);
    }
    return true;
}

oru::ResultCode PayloadToText(std::uint32_t type, const void* address, std::string& text) {
    switch (type) {
    case vt::boolean:
        text = *static_cast<const bool*>(address) ? "true" : "false";
        return oru::codes::no_error;
    case vt::int8:
        text = Decimal<std::int8_t>(address);
        return oru::codes::no_error;
    case vt::int16:
        text = Decimal<std::int16_t>(address);
        return oru::codes::no_error;
    case vt::int32:
        text = Decimal<std::int32_t>(address);
        return oru::codes::no_error;
    case vt::int64:
        text = Decimal<std::int64_t>(address);
        return oru::codes::no_error;
    case vt::uint8:
        text = Decimal<std::uint8_t>(address);
        return oru::codes::no_error;
    case vt::uint16:
        text = Decimal<std::uint16_t>(address);
        return oru::codes::no_error;
    case vt::uint32:
        text = Decimal<std::uint32_t>(address);
        return oru::codes::no_error;
    case vt::uint64:
    case vt::datetime:
        text = Decimal<std::uint64_t>(address);
        return oru::codes::no_error;
    case vt::real:
        // QByteArray::number does not follow the user's locale, so the decimal mark is a dot on
        // every system.
        text = QByteArray::number(*static_cast<const double*>(address), 'g', QLocale::FloatingPointShortest)
                   .toStdString();
        return oru::codes::no_error;
    case vt::string: {
        // Copied by length, so a NUL inside the string does not cut it short and reaches the text
        // check in ValueToText.
        const auto& s = *static_cast<const oru::string_t*>(address);
        text.assign(s.data(), s.size());
        return oru::codes::no_error;
    }
    case vt::wstring: {
        const auto& s = *static_cast<const oru::wstring_t*>(address);
        oru::string_t utf8;
        oru::AppendUtf8(utf8, s.data(), s.size());
        text.assign(utf8.data(), utf8.size());
        return oru::codes::no_error;
    }
    case vt::bytes: {
        const auto& range = *static_cast<const oru::types::byte_range*>(address);
        text = Hex(range.begin, range.end);
        return oru::codes::no_error;
    }
    case vt::byte_vector: {
        const auto& bytes = *static_cast<const byte_vector*>(address);
        text = Hex(bytes.data(), bytes.data() + bytes.size());
        return oru::codes::no_error;
    }
    default:
        return oru::codes::not_initialized;
    }
}

// Numbers and booleans leave their verdict in `ok`, which the last line turns into a code; strings
// and bytes return their own codes directly. The target is written only once the text has been
// converted.
oru::ResultCode TextToPayload(const std::string& text, std::uint32_t type, void* address) {
    bool ok = false;
    switch (type) {
    case vt::boolean: {
        // Only letter case is forgiven: "TRUE" is read, " true" with a space is not.
        const QByteArray word = QByteArray::fromStdString(text).toLower();
        ok = word == "true" || word == "1" || word == "false" || word == "0";
        if (ok)
            *static_cast<bool*>(address) = word == "true" || word == "1";
        break;
    }
    case vt::int8:
        ok = StoreInteger<std::int8_t>(text, address);
        break;
    case vt::int16:
        ok = StoreInteger<std::int16_t>(text, address);
        break;
    case vt::int32:
        ok = StoreInteger<std::int32_t>(text, address);
        break;
    case vt::int64:
        ok = StoreInteger<std::int64_t>(text, address);
        break;
    case vt::uint8:
        ok = StoreInteger<std::uint8_t>(text, address);
        break;
    case vt::uint16:
        ok = StoreInteger<std::uint16_t>(text, address);
        break;
    case vt::uint32:
        ok = StoreInteger<std::uint32_t>(text, address);
        break;
    case vt::uint64:
    case vt::datetime:
        ok = StoreInteger<std::uint64_t>(text, address);
        break;
    case vt::real: {
        const double number = QByteArray::fromStdString(text).toDouble(&ok);
        if (ok)
            *static_cast<double*>(address) = number;
        break;
    }
    case vt::string:
        *static_cast<oru::string_t*>(address) =
            oru::string_t(text.data(), static_cast<oru::string_t::size_type>(text.size()), nullptr);
        return oru::codes::no_error;
    case vt::wstring: {
        // Converted aside and swapped in, so a failed conversion leaves the caller's string alone.
        oru::wstring_t wide;
        const oru::ResultCode rc = oru::FromUtf8(text.data(), text.size(), wide);
        if (oru::Failed(rc))
            return rc;
        static_cast<oru::wstring_t*>(address)->swap(wide);
        return oru::codes::no_error;
    }
    case vt::bytes: {
        std::string bytes;
        if (!ParseHex(text, bytes))
            return oru::codes::unexpected;
        auto& range = *static_cast<oru::types::byte_range*>(address);
        // The range's present length is its capacity, as nothing else records the room behind it.
        if (bytes.size() > static_cast<std::size_t>(range.end - range.begin))
            return oru::codes::out_of_space;
        std::memcpy(range.begin, bytes.data(), bytes.size());
        // The end moves in to mark what was written: "0a0b" read into a 4-byte range leaves 2
        // bytes. A second read into the same range then has room for only those 2, unless the
        // caller restores the end.
        range.end = range.begin + bytes.size();
        return oru::codes::no_error;
    }
    case vt::byte_vector: {
        std::string bytes;
        if (!ParseHex(text, bytes))
            return oru::codes::unexpected;
        byte_vector decoded;
        for (const char c : bytes)
            decoded.push_back(static_cast<std::uint8_t>(c));
        *static_cast<byte_vector*>(address) = std::move(decoded);
        return oru::codes::no_error;
    }
    default:
        return oru::codes::not_initialized;
    }
    return ok ? oru::codes::no_error : oru::codes::unexpected;
}

} // namespace

// `text` is swapped in at the very end, so on any failure the caller keeps the old text.
oru::ResultCode ValueToText(const variant_t& value, oru::IValueConverter* converter, std::string& text) {
    try {
        std::string result;
        if (converter) {
            // In and out: the buffer's size on entry to the converter, the text's length on
            // return. When 64 is too small, the second attempt relies on the converter having left
            // the needed size here.
            std::uint32_t size = 64;
            for (int attempt = 0; attempt < 2; ++attempt) {
                result.assign(size, '\0');
                const oru::ResultCode rc = converter->ToText(value, result.data(), &size);
                // Only the first attempt may ask for more room; the same answer to the second is
                // handled as a failure.
                if (rc == oru::codes::buffer_too_small && attempt == 0)
                    continue;
                if (oru::Failed(rc))
                    return rc;
                // Cuts off the unused zero bytes of the buffer, which would otherwise become part
                // of the text.
                result.resize(size);
                break;
            }
        } else {
            // PayloadOf takes a non-const variant because TextToValue writes through the address;
            // here the payload is only read, so the cast changes nothing in `value`.
            Payload payload = PayloadOf(const_cast<variant_t&>(value));
            if (!payload.address)
                return oru::codes::invalid_argument;
            const oru::ResultCode rc = PayloadToText(payload.type, payload.address, result);
            if (oru::Failed(rc))
                return rc;
        }
        // Needed on both paths: a narrow string or a converter can hold bytes that do not form
        // valid text.
        if (!IsValidText(result))
            return oru::codes::invalid_argument;
        text.swap(result);
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode TextToValue(const std::string& text, oru::IValueConverter* converter, variant_t& value) {
    try {
        // The converter gets the variant as it stands, even an empty one, and decides its type
        // itself.
        if (converter)
            return converter->FromText(text.data(), static_cast<std::uint32_t>(text.size()), value);
        // An empty variant names no type to convert to, so it needs one before PayloadOf is asked
        // for the address.
        if (value.empty())
            value.reset(vt::wstring);
        const Payload payload = PayloadOf(value);
        if (!payload.address)
            return oru::codes::invalid_argument;
        return TextToPayload(text, payload.type, payload.address);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

} // namespace tl_service::xml
