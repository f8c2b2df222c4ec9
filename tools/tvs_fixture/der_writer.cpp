/*
 * Builds DER from the inside out: each element function makes its content octets and passes them
 * to Tlv, which puts the tag and length in front. Callers nest the returned byte strings, so an
 * outer length is computed once the inner elements are finished. Parts appear in the order of the
 * arguments, and no state is kept between calls.
 */
#include "der_writer.h"

#include <stdexcept>

namespace tvs_fixture {

Bytes Tlv(std::uint8_t tag, const Bytes& content) {
    Bytes out{tag};
    const std::size_t n = content.size();
    // Content under 128 bytes takes one length octet. Longer content takes 0x80 plus the count of
    // length octets, then the length big-endian without leading zeros: 300 bytes (0x012C) give 82
    // 01 2C.
    if (n < 0x80) {
        out.push_back(static_cast<std::uint8_t>(n));
    } else {
        Bytes length;
        for (std::size_t v = n; v; v >>= 8)
            length.insert(length.begin(), static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(0x80 | length.size()));
        out.insert(out.end(), length.begin(), length.end());
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Sequence(std::initializer_list<Bytes> parts) {
    return Tlv(tag_sequence, Concat(parts));
}

Bytes Set(std::initializer_list<Bytes> parts) {
    return Tlv(tag_set, Concat(parts));
}

Bytes Explicit(unsigned n, const Bytes& content) {
    return Tlv(static_cast<std::uint8_t>(0xA0 + n), content);
}

Bytes Integer(std::uint64_t value) {
    Bytes content;
    // The body runs at least once, so 0 still gets its one content octet.
    do {
        content.insert(content.begin(), static_cast<std::uint8_t>(value));
        value >>= 8;
    } while (value);
    // INTEGER is signed: a lone octet 80 would read as -128, so 128 is written as 00 80.
    if (content[0] & 0x80)
        content.insert(content.begin(), 0);
    return Tlv(tag_integer, content);
}

Bytes IntegerBytes(const Bytes& content) {
    return Tlv(tag_integer, content);
}

Bytes OidContent(const std::string& dotted) {
    std::vector<std::uint64_t> arcs;
    std::size_t at = 0;
    while (at <= dotted.size()) {
        const std::size_t dot = dotted.find('.', at);
        const std::string part = dotted.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        arcs.push_back(std::stoull(part));
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    if (arcs.size() < 2)
        throw std::invalid_argument("identifier needs two arcs: " + dotted);
    // The first two arcs share one number, 40 times the first plus the second: 1.2 becomes 42
    // (0x2A).
    std::vector<std::uint64_t> numbers{arcs[0] * 40 + arcs[1]};
    numbers.insert(numbers.end(), arcs.begin() + 2, arcs.end());
    Bytes out;
    for (std::uint64_t n : numbers) {
        // Base 128, most significant digit first, with the high bit set on all octets but the
        // last: 643 = 5 * 128 + 3 gives 85 03.
        Bytes digits{static_cast<std::uint8_t>(n & 0x7F)};
        for (n >>= 7; n; n >>= 7)
            digits.insert(digits.begin(), static_cast<std::uint8_t>(0x80 | (n & 0x7F)));
        out.insert(out.end(), digits.begin(), digits.end());
    }
    return out;
}

Bytes Oid(const std::string& dotted) {
    return Tlv(tag_oid, OidContent(dotted));
}

Bytes BitString(const Bytes& bits, std::uint8_t unused) {
    Bytes content{unused};
    content.insert(content.end(), bits.begin(), bits.end());
    return Tlv(tag_bit_string, content);
}

Bytes OctetString(const Bytes& content) {
    return Tlv(tag_octet_string, content);
}

Bytes Boolean(bool value) {
    return Tlv(tag_boolean, Bytes{static_cast<std::uint8_t>(value ? 0xFF : 0x00)});
}

Bytes Null() {
    return Tlv(tag_null, {});
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Utf8(const std::string& text) {
    return Tlv(tag_utf8_string, Text(text));
}

// Thirteen characters, as in 250601120000Z, select UTCTime, and another length gives
// GeneralizedTime. The text itself is not checked.
Bytes Time(const std::string& text) {
    return Tlv(text.size() == 13 ? tag_utc_time : tag_generalized_time, Text(text));
}

Bytes Name(const std::string& common_name) {
    return Sequence({Set({Sequence({Oid("2.5.4.3"), Utf8(common_name)})})});
}

} // namespace tvs_fixture
