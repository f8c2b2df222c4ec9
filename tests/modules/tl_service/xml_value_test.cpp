/*
 * Checks the two conversions between a variant and the text an XML attribute holds. TextToValue
 * takes the wanted type from the variant it is given, so the tests set a type first and then look
 * at the payload or the result code. ValueToText goes the other way and must leave its output
 * alone when it fails. The helpers Read and Text wrap the two so that a round trip fits on one
 * line.
 */
#include "xml_value.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace tl_service::xml;
namespace vt = oru::types::vt;
using oru::types::variant_t;

// A variant of the type holding the text's value, read back.
variant_t Read(const std::string& text, std::uint32_t type, oru::ResultCode* rc = nullptr) {
    variant_t value;
    // The type must be set before the call, because it selects how the text is parsed.
    value.reset(type);
    const oru::ResultCode result = TextToValue(text, nullptr, value);
    if (rc)
        *rc = result;
    return value;
}

// For values that must have a text form; the failing conversions are tested by calling ValueToText
// directly.
std::string Text(const variant_t& value) {
    std::string text;
    EXPECT_EQ(ValueToText(value, nullptr, text), 0);
    return text;
}

TEST(XmlValue, NumbersAndFlagsRoundTrip) {
    variant_t value;
    value.set_uint32(0x624d978f);
    // Numbers are written in decimal, although hexadecimal text is accepted when reading:
    // 0x624d978f is 1649252239.
    EXPECT_EQ(Text(value), "1649252239");
    // The lowest int64 has to be computed, because 9223372036854775808 without its sign does not
    // fit the type.
    value.set_int64(-9223372036854775807 - 1);
    EXPECT_EQ(Text(value), "-9223372036854775808");
    EXPECT_EQ(Read(Text(value), vt::int64).as_int64(), -9223372036854775807 - 1);
    value.set_bool(true);
    EXPECT_EQ(Text(value), "true");
    value.set_double(0.1);
    // An exact comparison on purpose: the text must carry enough digits to give back the same
    // double.
    EXPECT_EQ(Read(Text(value), vt::real).as_double(), 0.1);
    value.set_datetime(132000000000000000ull);
    EXPECT_EQ(Read(Text(value), vt::datetime).as_datetime(), 132000000000000000ull);
}

TEST(XmlValue, ReadsTextAsTheRequestedType) {
    struct Case {
        const char* text;
        std::uint32_t type;
        std::uint64_t expected; // the payload's low bytes
    };
    const Case cases[] = {
        {"0x624d978f", vt::uint32, 0x624d978f},
        {"0X1F", vt::uint8, 0x1f},
        {"4294967295", vt::uint32, 0xffffffff},
        {"-128", vt::int8, 0x80},
        {"TRUE", vt::boolean, 1},
        {"0", vt::boolean, 0},
        {"18446744073709551615", vt::uint64, 0xffffffffffffffffull},
    };
    for (const Case& c : cases) {
        // Starts as a failure, so a code that was never filled in does not pass for success.
        oru::ResultCode rc = -1;
        variant_t value = Read(c.text, c.type, &rc);
        EXPECT_EQ(rc, 0) << c.text;
        std::uint64_t low = 0;
        switch (c.type) {
        case vt::boolean:
            low = value.as_bool();
            break;
        case vt::int8:
            // The cast to an unsigned byte stops the sign from spreading: -128 gives 0x80 and not
            // 0xffffffffffffff80.
            low = static_cast<std::uint8_t>(value.as_int8());
            break;
        case vt::uint8:
            low = value.as_uint8();
            break;
        case vt::uint32:
            low = value.as_uint32();
            break;
        default:
            low = value.as_uint64();
        }
        EXPECT_EQ(low, c.expected) << c.text;
    }
}

TEST(XmlValue, RefusesTextThatDoesNotFitTheType) {
    struct Case {
        const char* text;
        std::uint32_t type;
    };
    // Texts just outside a range (4294967296 is one above the largest uint32, 128 one above the
    // largest int8), texts with something left over or no digits at all, a leading blank, which is
    // not skipped, and an odd number of hex digits for bytes.
    const Case cases[] = {
        {"4294967296", vt::uint32}, {"-1", vt::uint32}, {"12abc", vt::uint32}, {"", vt::uint32},
        {"0x", vt::uint32},         {"128", vt::int8},  {"yes", vt::boolean},  {"1.5.2", vt::real},
        {"abc", vt::byte_vector},   {" 1", vt::uint32},
    };
    for (const Case& c : cases) {
        oru::ResultCode rc = 0;
        Read(c.text, c.type, &rc);
        EXPECT_EQ(rc, oru::codes::unexpected) << c.text;
    }
}

TEST(XmlValue, TextsAndBytes) {
    // An empty variant reads as a UTF-16 string.
    variant_t value;
    // The two UTF-8 bytes C3 A4 become the single UTF-16 unit 00e4.
    ASSERT_EQ(TextToValue("Z\xC3\xA4", nullptr, value), 0);
    ASSERT_EQ(value.type(), vt::wstring);
    EXPECT_TRUE(value.as_wstring() == oru::wstring_t(u"Z\u00e4"));
    EXPECT_EQ(Text(value), "Z\xC3\xA4");

    EXPECT_EQ(std::string(Read("prefix", vt::string).as_string().c_str()), "prefix");

    variant_t bytes = Read("00ff10", vt::byte_vector);
    ASSERT_EQ(bytes.as_byte_vector().size(), 3u);
    EXPECT_EQ(bytes.as_byte_vector()[1], 0xff);
    EXPECT_EQ(Text(bytes), "00ff10");

    std::uint8_t buffer[2] = {};
    variant_t range;
    // This form writes into the caller's buffer and does not allocate. The end pointer is the room
    // available before the call and the end of the written bytes after it.
    range.set_bytes(buffer, buffer + 2);
    EXPECT_EQ(TextToValue("abcd", nullptr, range), 0);
    EXPECT_EQ(range.as_bytes().end - buffer, 2);
    EXPECT_EQ(buffer[0], 0xab);
    // Set again because the previous call used the end pointer for its result.
    range.set_bytes(buffer, buffer + 2);
    // Six digits need three bytes and the buffer has two.
    EXPECT_EQ(TextToValue("abcdef", nullptr, range), oru::codes::out_of_space);
}

TEST(XmlValue, PointerFormsGoThroughTheirTarget) {
    std::uint32_t number = 0;
    variant_t value;
    // The variant holds only the address, so reading text stores the 16 in number itself, and
    // writing text fetches it from there.
    value.set_pointer(vt::uint32, &number);
    ASSERT_EQ(TextToValue("0x10", nullptr, value), 0);
    EXPECT_EQ(number, 16u);
    EXPECT_EQ(Text(value), "16");
}

TEST(XmlValue, RefusesValuesWithoutAnXmlForm) {
    // Any text would do; it shows at the end that none of the failed calls touched the output.
    std::string text = "kept";
    variant_t control;
    // XML 1.0 has no way to write this control character, not even as a character reference. The
    // letter z ends the escape, since it is not a hex digit.
    control.set_string(oru::string_t("a\x01z"));
    EXPECT_EQ(ValueToText(control, nullptr, text), oru::codes::invalid_argument);
    variant_t not_utf8;
    // The byte 0xff never occurs in UTF-8.
    not_utf8.set_string(oru::string_t("\xff"));
    EXPECT_EQ(ValueToText(not_utf8, nullptr, text), oru::codes::invalid_argument);
    variant_t object;
    object.set_object(nullptr);
    // A type with no text form gives a different code than a string whose content cannot be
    // written.
    EXPECT_EQ(ValueToText(object, nullptr, text), oru::codes::not_initialized);
    variant_t null;
    null.set_null();
    EXPECT_EQ(ValueToText(null, nullptr, text), oru::codes::not_initialized);
    EXPECT_EQ(text, "kept");
}

} // namespace
