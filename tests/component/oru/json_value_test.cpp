/*
 * Checks the conversion between the text of a JSON value node and a typed variant, in both
 * directions. Tables feed GuessType and ReadValue, and a value that was read is turned back into
 * text through WriteValue, so a row of the read tables depends on both directions. Further tests
 * cover storage owned by the caller, pointers, the written form of each type, round trips and a
 * converter that replaces the built-in conversion. A failed call must leave its target alone: a
 * read keeps the variant's type, a write keeps the node's text.
 */
#include "serialization/json_value.h"

#include "platform/file_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace oru;
using types::variant_t;
namespace vt = types::vt;

constexpr bool Q = true;  // quoted
constexpr bool U = false; // unquoted

json::ValueNode Node(const std::string& text, bool quoted) {
    // The length is passed explicitly, so the node's text does not depend on a terminator.
    return json::ValueNode(string_t(text.data(), static_cast<string_t::size_type>(text.size()), nullptr),
                           quoted);
}

std::string TextOf(const json::ValueNode& node) {
    return std::string(node.Text().data(), node.Text().size());
}

// The text form of a variant, for comparing read values.
std::string Written(const variant_t& value) {
    json::ValueNode node;
    const ResultCode code = json::WriteValue(node, value, nullptr);
    // A failed write yields the code in angle brackets, so it cannot pass for an empty text, which
    // is a valid result for an empty byte vector.
    return code == 0 ? TextOf(node) : "<" + std::to_string(code) + ">";
}

struct GuessCase {
    std::string text;
    bool quoted;
    std::uint32_t type;
};

// Rows sit on both sides of each limit. Quoted text is a wstring even when it holds digits. The
// value decides and not the digit count: "0000000001" has ten digits like "4294967296" but stays
// uint32. The minimum of a signed type already moves to the next type, so -2147483648 becomes
// int64 although 32 bits could hold it. Guessing does not validate: "abc" is guessed as uint32,
// and it is ReadValue that refuses it.
TEST(JsonValue, GuessesTheTypeOfAnEmptyVariantFromTheText) {
    const GuessCase cases[] = {
        {"12", Q, vt::wstring},
        {"true", U, vt::boolean},
        {"false", U, vt::boolean},
        {"True", U, vt::real}, // it holds an "e"
        {"0", U, vt::uint32},
        {"4294967295", U, vt::uint32},
        {"4294967296", U, vt::uint64},
        {"0000000001", U, vt::uint32},
        {"18446744073709551615", U, vt::uint64},
        {"18446744073709551616", U, vt::real},
        {"-2147483647", U, vt::int32},
        {"-2147483648", U, vt::int64},
        {"-9223372036854775807", U, vt::int64},
        {"-9223372036854775808", U, vt::real},
        {"1e3", U, vt::real},
        {"1E3", U, vt::real},
        {"1.0", U, vt::real},
        {"abc", U, vt::uint32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::GuessType(Node(c.text, c.quoted)), c.type) << c.text;
}

// One row of a read table. With type empty, the type is guessed from the text and the quoted flag;
// otherwise the given type decides. Rows with a failing code leave read_type and written at 0 and
// "", since the test does not look at them.
struct ReadCase {
    std::string text;
    bool quoted;
    std::uint32_t type; // of the variant before the read
    ResultCode code;
    std::uint32_t read_type;
    std::string written; // the value read, in its text form
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " as " << c.type;
}

class JsonValueRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonValueRead, ParsesTheTextByTheVariantsType) {
    const ReadCase& c = GetParam();
    variant_t value;
    // An empty variant is left as constructed, because that is the state in which ReadValue
    // guesses the type.
    if (c.type != vt::empty)
        value.reset(c.type);
    const ResultCode code = json::ReadValue(Node(c.text, c.quoted), value, nullptr);
    EXPECT_EQ(code, c.code);
    if (c.code == 0) {
        EXPECT_EQ(value.type(), c.read_type);
        // Comparing text lets one table cover all types, but it also means that a fault in
        // WriteValue shows up here as a failed read.
        EXPECT_EQ(Written(value), c.written);
    } else {
        EXPECT_EQ(value.type(), c.type); // a failed read leaves the variant as it was
    }
}

// Refusal by the reader's own checks, as opposed to the calendar code below, which comes from the
// platform's date conversion. Month 00 gives this one, month 13 the other.
constexpr ResultCode bad = codes::unexpected;
// The calendar refuses the fields: the platform error 87 as a result code.
const ResultCode calendar = ResultFromWin32Error(87);

// Integers must use up the whole text, with no plus sign and no trailing space, whereas a real
// takes the leading number and ignores the rest: "12abc" fails as uint32 but reads as 12 when
// real. A type given beforehand beats the guess, so "-9223372036854775808" is exact as int64 but
// becomes a real in an empty variant. The quoted flag matters only to the guess: quoted "12" still
// reads as uint32 when that type is set.
INSTANTIATE_TEST_SUITE_P(
    Numbers, JsonValueRead,
    ::testing::Values(
        ReadCase{"4294967295", U, vt::empty, 0, vt::uint32, "4294967295"},
        ReadCase{"4294967296", U, vt::empty, 0, vt::uint64, "4294967296"},
        ReadCase{"-2147483648", U, vt::empty, 0, vt::int64, "-2147483648"},
        ReadCase{"1e3", U, vt::empty, 0, vt::real, "1.0000000000000000e+03"},
        ReadCase{"-9223372036854775808", U, vt::empty, 0, vt::real, "-9.2233720368547758e+18"},
        ReadCase{"12", Q, vt::uint32, 0, vt::uint32, "12"},
        ReadCase{"12", Q, vt::empty, 0, vt::wstring, "12"}, ReadCase{"12abc", U, vt::uint32, bad, 0, ""},
        ReadCase{"12abc", U, vt::real, 0, vt::real, "1.2000000000000000e+01"},
        ReadCase{"abc", U, vt::empty, bad, 0, ""}, ReadCase{"x", U, vt::real, bad, 0, ""},
        ReadCase{"255", U, vt::uint8, 0, vt::uint8, "255"},
        ReadCase{"-128", U, vt::int8, 0, vt::int8, "-128"},
        ReadCase{"-32768", U, vt::int16, 0, vt::int16, "-32768"},
        ReadCase{"65535", U, vt::uint16, 0, vt::uint16, "65535"},
        ReadCase{"-9223372036854775808", U, vt::int64, 0, vt::int64, "-9223372036854775808"},
        ReadCase{"18446744073709551615", U, vt::uint64, 0, vt::uint64, "18446744073709551615"},
        ReadCase{"-0", U, vt::uint32, 0, vt::uint32, "0"},
        // out of the type's range: refused, never cut to the width
        ReadCase{"256", U, vt::uint8, bad, 0, ""}, ReadCase{"128", U, vt::int8, bad, 0, ""},
        ReadCase{"-129", U, vt::int8, bad, 0, ""}, ReadCase{"-1", U, vt::uint32, bad, 0, ""},
        ReadCase{"4294967296", U, vt::uint32, bad, 0, ""}, ReadCase{"2147483648", U, vt::int32, bad, 0, ""},
        ReadCase{"18446744073709551616", U, vt::uint64, bad, 0, ""},
        ReadCase{"99999999999999999999999", U, vt::uint64, bad, 0, ""},
        ReadCase{"", U, vt::int32, bad, 0, ""}, ReadCase{"-", U, vt::int32, bad, 0, ""},
        ReadCase{"+1", U, vt::int32, bad, 0, ""}, ReadCase{"1 ", U, vt::int32, bad, 0, ""},
        ReadCase{"true", U, vt::boolean, 0, vt::boolean, "true"},
        ReadCase{"false", Q, vt::boolean, 0, vt::boolean, "false"},
        ReadCase{"TRUE", U, vt::boolean, bad, 0, ""}, ReadCase{"1", U, vt::boolean, bad, 0, ""}));

// The offset is subtracted to get the stored time: 03:04:05+03:00 becomes 00:04:05, and
// 03:04:05-01:30 becomes 04:34:05. Digits after the point are a count of microseconds, not a
// decimal fraction, so ".5" is 5 microseconds and ".1000000" is one too many for the calendar. At
// the upper end, 20:00 with -03:59 lands on 23:59 of the last day and passes, while 23:00 with
// -05:00 would reach 04:00 of the next day and is refused.
INSTANTIATE_TEST_SUITE_P(
    DateTimes, JsonValueRead,
    ::testing::Values(
        ReadCase{"2020-01-02T03:04:05Z", Q, vt::datetime, 0, vt::datetime, "2020-01-02 03:04:05.000000"},
        ReadCase{"2020-01-02 03:04:05", Q, vt::datetime, 0, vt::datetime, "2020-01-02 03:04:05.000000"},
        ReadCase{"2020-01-02T03:04:05+03:00", Q, vt::datetime, 0, vt::datetime, "2020-01-02 00:04:05.000000"},
        ReadCase{"2020-01-02T03:04:05-01:30", Q, vt::datetime, 0, vt::datetime, "2020-01-02 04:34:05.000000"},
        ReadCase{"2020-01-02 03:04:05.5", Q, vt::datetime, 0, vt::datetime, "2020-01-02 03:04:05.000005"},
        ReadCase{"2020-01-02 03:04:05.123456", Q, vt::datetime, 0, vt::datetime,
                 "2020-01-02 03:04:05.123456"},
        ReadCase{"2020-1-2 3:4:5", Q, vt::datetime, 0, vt::datetime, "2020-01-02 03:04:05.000000"},
        ReadCase{"2020-00-02T03:04:05Z", Q, vt::datetime, bad, 0, ""},
        ReadCase{"2020-01-02", Q, vt::datetime, bad, 0, ""},
        ReadCase{"2020-01-02X03:04:05", Q, vt::datetime, bad, 0, ""},
        ReadCase{"2020-01-02 03:04:05Zx", Q, vt::datetime, bad, 0, ""},
        ReadCase{"2020-01-02 03:04:05+03", Q, vt::datetime, bad, 0, ""},
        ReadCase{"2020-01-02 03:04:05.", Q, vt::datetime, bad, 0, ""},
        ReadCase{"1601-01-01 00:00:00+00:01", Q, vt::datetime, bad, 0, ""}, // before the first file time
        // the last day of the calendar: an offset must not carry it past what can be written again
        ReadCase{"30827-12-31 23:59:59.999999", Q, vt::datetime, 0, vt::datetime,
                 "30827-12-31 23:59:59.999999"},
        ReadCase{"30827-12-31 20:00:00-03:59", Q, vt::datetime, 0, vt::datetime,
                 "30827-12-31 23:59:00.000000"},
        ReadCase{"30827-12-31 23:00:00-05:00", Q, vt::datetime, bad, 0, ""},
        ReadCase{"30827-12-31 23:59:59-00:01", Q, vt::datetime, bad, 0, ""},
        ReadCase{"2020-13-02 03:04:05", Q, vt::datetime, calendar, 0, ""},
        ReadCase{"2020-02-30 00:00:00", Q, vt::datetime, calendar, 0, ""},
        ReadCase{"67137-01-01 00:00:00", Q, vt::datetime, calendar, 0, ""}, // would wrap to 1601 in 16 bits
        ReadCase{"2020-01-02 03:04:05.1000000", Q, vt::datetime, calendar, 0, ""}));

// A string keeps its bytes unchanged, but a wstring is decoded from UTF-8, so a stray or cut-off
// sequence is an invalid argument. Byte text is read as pairs of hex digits in either case with
// spaces skipped, and a lone last digit makes a byte of its own: "  abc " gives ab and 0c. Types
// without a text form, and unknown type numbers such as 99, give not_initialized.
INSTANTIATE_TEST_SUITE_P(
    TextsAndBytes, JsonValueRead,
    ::testing::Values(ReadCase{"a\x80z", Q, vt::string, 0, vt::string, "a\x80z"},
                      ReadCase{"\xC3\xA9", Q, vt::empty, 0, vt::wstring, "\xC3\xA9"},
                      // two surrogates read one by one join into one character when written back
                      ReadCase{"\xED\xA0\xBD\xED\xB8\x80", Q, vt::wstring, 0, vt::wstring,
                               "\xF0\x9F\x98\x80"},
                      ReadCase{"\xFF", Q, vt::wstring, codes::invalid_argument, 0, ""},
                      ReadCase{"\xC3", Q, vt::wstring, codes::invalid_argument, 0, ""},
                      ReadCase{"0a ff 10", Q, vt::byte_vector, 0, vt::byte_vector, "0a ff 10"},
                      ReadCase{"0AFF10", Q, vt::byte_vector, 0, vt::byte_vector, "0a ff 10"},
                      ReadCase{"a", Q, vt::byte_vector, 0, vt::byte_vector, "0a"},
                      ReadCase{"  abc ", Q, vt::byte_vector, 0, vt::byte_vector, "ab 0c"},
                      ReadCase{"", Q, vt::byte_vector, 0, vt::byte_vector, ""},
                      ReadCase{"0g", Q, vt::byte_vector, bad, 0, ""},
                      ReadCase{"x", Q, vt::object, codes::not_initialized, 0, ""},
                      ReadCase{"x", Q, vt::typed_object, codes::not_initialized, 0, ""},
                      ReadCase{"x", Q, vt::null, codes::not_initialized, 0, ""},
                      ReadCase{"x", Q, 99, codes::not_initialized, 0, ""}));

TEST(JsonValue, ReadsBytesIntoTheCallersRange) {
    std::uint8_t buffer[2] = {};
    variant_t value;
    value.set_bytes(buffer, buffer + 2);
    ASSERT_EQ(json::ReadValue(Node("0a ff", Q), value, nullptr), 0);
    EXPECT_EQ(value.as_bytes().end - value.as_bytes().begin, 2);
    EXPECT_EQ(buffer[1], 0xFF);
    ASSERT_EQ(json::ReadValue(Node("7", Q), value, nullptr), 0);
    EXPECT_EQ(value.as_bytes().end, buffer + 1); // the end follows the decoded length
    // The room is the variant's current range and not the original buffer: reading "7" shrank it
    // to one byte, so two bytes no longer fit although buffer has two. Call set_bytes again before
    // reusing the full buffer.
    EXPECT_EQ(json::ReadValue(Node("01 02", Q), value, nullptr), codes::out_of_space);
}

// The pointer's type selects the parsing and the result goes straight into the caller's object. A
// refused text must not touch that object, hence the second check for 77, and a null pointer is
// refused instead of being followed.
TEST(JsonValue, ReadsThroughPointers) {
    std::uint32_t number = 0;
    wstring_t text;
    variant_t value;
    value.set_pointer(vt::uint32, &number);
    ASSERT_EQ(json::ReadValue(Node("77", U), value, nullptr), 0);
    EXPECT_EQ(number, 77u);
    EXPECT_EQ(json::ReadValue(Node("-1", U), value, nullptr), codes::unexpected);
    EXPECT_EQ(number, 77u);
    value.set_pointer(vt::wstring, &text);
    ASSERT_EQ(json::ReadValue(Node("ab", Q), value, nullptr), 0);
    EXPECT_EQ(std::u16string(text.data(), text.size()), u"ab");
    value.set_pointer(vt::uint32, nullptr);
    EXPECT_EQ(json::ReadValue(Node("1", U), value, nullptr), codes::invalid_argument);
}

// Milliseconds are the finest field here, so callers add the rest to the result in units of 100
// nanoseconds.
std::uint64_t FileTime(std::uint16_t y, std::uint16_t mo, std::uint16_t d, std::uint16_t h, std::uint16_t mi,
                       std::uint16_t s, std::uint16_t ms) {
    platform::system_time t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.milliseconds = ms;
    std::uint64_t ft = 0;
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(platform::system_time_to_file_time(t, ft), 0u);
    return ft;
}

TEST(JsonValue, WritesEachTypesTextForm) {
    std::uint8_t bytes[3] = {0x0A, 0xFF, 0x10};
    std::int32_t pointed = -5;
    types::byte_vector empty_vector;
    // Covers a plain character, a surrogate pair and a lone surrogate. The pair is joined into one
    // four-byte sequence, while the lone 0xD800 is written as three bytes of its own instead of
    // failing.
    const char16_t wide[] = {u'\u00e9', 0xD83D, 0xDE00, 0xD800, u'x'};
    struct Case {
        variant_t value;
        ResultCode code;
        std::string text;
        bool quoted;
    };
    // The elements are value-initialised, so code starts at 0 and quoted at false, and each case
    // below sets only what differs.
    std::vector<Case> cases(16);
    cases[0].value.set_bool(true), cases[0].text = "true";
    cases[1].value.set_int8(-128), cases[1].text = "-128";
    cases[2].value.set_int64(INT64_MIN), cases[2].text = "-9223372036854775808";
    cases[3].value.set_uint64(UINT64_MAX), cases[3].text = "18446744073709551615";
    cases[4].value.set_double(1.5), cases[4].text = "1.5000000000000000e+00";
    cases[5].value.set_double(-0.001), cases[5].text = "-1.0000000000000000e-03";
    // 4567 units are 456.7 microseconds, so the time is .1234567 and the seventh digit is dropped
    // in the expected text.
    cases[6].value.set_datetime(FileTime(2020, 1, 2, 3, 4, 5, 123) + 4567);
    cases[6].text = "2020-01-02 03:04:05.123456", cases[6].quoted = true;
    // The largest value is written as an empty quoted text and is not an error, unlike the other
    // out-of-range file time tested further down.
    cases[7].value.set_datetime(UINT64_MAX), cases[7].text = "", cases[7].quoted = true;
    // The node holds the raw text: neither the quote nor the byte 0x80 is escaped at this stage.
    cases[8].value.set_string(string_t("a\"\x80")), cases[8].text = "a\"\x80", cases[8].quoted = true;
    cases[9].value.set_wstring(wstring_t(wide, 5, nullptr));
    cases[9].text = "\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80x", cases[9].quoted = true;
    cases[10].value.set_bytes(bytes, bytes + 3), cases[10].text = "0a ff 10", cases[10].quoted = true;
    cases[11].value.set_byte_vector(std::move(empty_vector)), cases[11].text = "", cases[11].quoted = true;
    cases[12].value.set_pointer(vt::int32, &pointed), cases[12].text = "-5";
    cases[13].value.set_object(nullptr), cases[13].code = codes::not_initialized;
    cases[14].code = codes::not_initialized; // empty
    cases[15].value.set_pointer(vt::int32, nullptr), cases[15].code = codes::invalid_argument;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Starting from a quoted "old" shows that a successful write replaces both the text and
        // the flag, since the numeric cases expect quoted to become false.
        json::ValueNode node(string_t("old"), true);
        EXPECT_EQ(json::WriteValue(node, cases[i].value, nullptr), cases[i].code) << i;
        if (cases[i].code == 0) {
            EXPECT_EQ(TextOf(node), cases[i].text) << i;
            EXPECT_EQ(node.Quoted(), cases[i].quoted) << i;
        } else {
            EXPECT_EQ(TextOf(node), "old") << i; // a failed write leaves the node as it was
        }
    }
}

TEST(JsonValue, AFileTimeTheCalendarRefusesGivesItsCode) {
    variant_t value;
    // The top bit alone is set, which the platform conversion rejects. UINT64_MAX has that bit too
    // but gives an empty text, so it must be recognised before the conversion.
    value.set_datetime(std::uint64_t{1} << 63);
    json::ValueNode node;
    EXPECT_EQ(json::WriteValue(node, value, nullptr), calendar);
}

TEST(JsonValue, WrittenTextsReadBackAsTheSameValue) {
    variant_t value;
    // 9990 units are exactly 999 microseconds, giving .999999. A remainder below one microsecond
    // would be lost in the text and break the equality.
    value.set_datetime(FileTime(1999, 12, 31, 23, 59, 58, 999) + 9990);
    json::ValueNode node;
    ASSERT_EQ(json::WriteValue(node, value, nullptr), 0);
    variant_t read;
    read.reset(vt::datetime);
    ASSERT_EQ(json::ReadValue(node, read, nullptr), 0);
    EXPECT_EQ(read.as_datetime(), value.as_datetime());

    value.set_double(0.1);
    ASSERT_EQ(json::WriteValue(node, value, nullptr), 0);
    // Drops the datetime type so that the next read guesses. The exponent in the written text
    // makes the guess real, and its 17 significant digits are enough to restore 0.1 exactly.
    read.clear();
    ASSERT_EQ(json::ReadValue(node, read, nullptr), 0);
    EXPECT_EQ(read.type(), vt::real);
    EXPECT_EQ(read.as_double(), 0.1);
}

// A converter that writes a fixed text and counts its calls.
class FixedConverter : public IValueConverter {
public:
    explicit FixedConverter(std::string text)
        : m_text(std::move(text)) {}
    // On entry *size is the room in buffer, on return the length of the text. When the room is too
    // small nothing is copied and *size tells how much is needed, so the caller can grow the
    // buffer and call again. No terminator is written.
    ResultCode ToText(const variant_t&, char* buffer, std::uint32_t* size) override {
        offered.push_back(*size);
        if (*size < m_text.size()) {
            *size = static_cast<std::uint32_t>(m_text.size());
            return codes::buffer_too_small;
        }
        std::memcpy(buffer, m_text.data(), m_text.size());
        *size = static_cast<std::uint32_t>(m_text.size());
        return 0;
    }
    // Makes a string whatever the text or the variant's type, which lets a test tell this path
    // from the built-in parsing.
    ResultCode FromText(const char* text, std::uint32_t length, variant_t& value) override {
        value.set_string(string_t(text, length, nullptr));
        return 0;
    }
    // The room offered at each call, in order, so its size is also the number of calls.
    std::vector<std::uint32_t> offered;

private:
    std::string m_text;
};

TEST(JsonValue, AConverterWritesAndParsesInstead) {
    variant_t value;
    value.set_uint32(1);
    // One text that is short and one of 40 characters, to reach both the single call and the retry
    // after buffer_too_small.
    for (const std::string& text : {std::string("short"), std::string(40, 'x')}) {
        FixedConverter converter(text);
        json::ValueNode node;
        ASSERT_EQ(json::WriteValue(node, value, &converter), 0);
        EXPECT_EQ(TextOf(node), text);
        // The built-in form of a uint32 is unquoted, so the flag shows that converter output is
        // marked as quoted whatever the variant's type.
        EXPECT_TRUE(node.Quoted());
        EXPECT_EQ(converter.offered.front(), string_t::in_place_capacity); // the text's own room first
        // Tied to the capacity constant, so the expected number of calls stays right if that
        // constant changes.
        EXPECT_EQ(converter.offered.size(), text.size() > string_t::in_place_capacity ? 2u : 1u);
    }
    FixedConverter converter("");
    variant_t read;
    ASSERT_EQ(json::ReadValue(Node("12", U), read, &converter), 0);
    // Without the converter an unquoted "12" would be guessed as uint32.
    EXPECT_EQ(read.type(), vt::string);
}

} // namespace
