// A small DER writer: every element is identifier, minimal definite length, content.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tvs_fixture {

using Bytes = std::vector<std::uint8_t>;

// Identifier octets used here.
enum : std::uint8_t {
    tag_boolean = 0x01,
    tag_integer = 0x02,
    tag_bit_string = 0x03,
    tag_octet_string = 0x04,
    tag_null = 0x05,
    tag_oid = 0x06,
    tag_utf8_string = 0x0C,
    tag_utc_time = 0x17,
    tag_generalized_time = 0x18,
    tag_sequence = 0x30,
    tag_set = 0x31,
};

Bytes Tlv(std::uint8_t tag, const Bytes& content);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Sequence(std::initializer_list<Bytes> parts);
Bytes Set(std::initializer_list<Bytes> parts);
// [n] constructed (0xA0 + n) around the content.
Bytes Explicit(unsigned n, const Bytes& content);
// An INTEGER of a non-negative value, minimally encoded.
Bytes Integer(std::uint64_t value);
// An INTEGER of the given content octets as they are.
Bytes IntegerBytes(const Bytes& content);
// The content octets of a dotted identifier, and the OBJECT IDENTIFIER element.
Bytes OidContent(const std::string& dotted);
Bytes Oid(const std::string& dotted);
Bytes BitString(const Bytes& bits, std::uint8_t unused = 0);
Bytes OctetString(const Bytes& content);
Bytes Boolean(bool value);
Bytes Null();
Bytes Utf8(const std::string& text);
// UTCTime or GeneralizedTime from its text.
Bytes Time(const std::string& text);
// A Name of one common name.
Bytes Name(const std::string& common_name);
Bytes Text(const std::string& text);

} // namespace tvs_fixture
