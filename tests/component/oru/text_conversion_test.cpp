/*
 * Checks conversions between UTF-16 strings and bytes, both in the current locale's encoding and
 * in UTF-8 regardless of locale. In the tables with failing cases the output string starts as
 * "unchanged", which shows that malformed input is refused whole and leaves the output alone.
 * Variants that return a heap block leave it to the caller to free with platform::heap_free. The
 * locale is process-wide state, so it has to be set before a locale conversion runs.
 */
#include "rtl/text_conversion.h"

#include "util/qt_string.h"

#include "generated_locale.h"

#include "platform/heap.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <typeinfo>

namespace {

using oru::string_t;
using oru::wstring_t;

// Goes by size rather than up to a terminator, so that cases with an embedded zero are compared
// whole.
std::u16string U16(const wstring_t& s) {
    return std::u16string(s.data(), s.size());
}
std::string Bytes(const string_t& s) {
    return std::string(s.data(), s.size());
}

// Runs each test under UTF-8 multibyte rules and restores "C" for tests that follow in the same
// process. Where the locale is not available, the ASSERT in SetUp stops the test before its body.
class TextConversion : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(TextConversion, LocaleMultibyteToUtf16) {
    struct Case {
        std::string bytes;
        oru::ResultCode rc;
        std::u16string units;
    };
    const Case cases[] = {
        {"plain", 0, u"plain"},
        {"caf\xC3\xA9", 0, u"caf\u00E9"},
        {"\xF0\x9F\x98\x80!", 0, u"\xD83D\xDE00!"}, // above 0xFFFF: a surrogate pair
        {std::string("a\0b", 3), 0, std::u16string(u"a\0b", 3)},
        {"", 0, u""},
        {"ok\xFF", oru::codes::invalid_argument, u"unchanged"},
        {"\xE2\x82", oru::codes::invalid_argument, u"unchanged"},         // cut by the end
        {"\xF4\x90\x80\x80", oru::codes::invalid_argument, u"unchanged"}, // above U+10FFFF
    };
    for (const auto& c : cases) {
        wstring_t out(u"unchanged");
        EXPECT_EQ(oru::MultibyteToWide(c.bytes.data(), c.bytes.size(), out), c.rc) << c.bytes;
        EXPECT_EQ(U16(out), c.units) << c.bytes;
    }
    // The one-argument form takes a terminated string, treats null as empty and throws
    // std::bad_cast where the other form returns invalid_argument.
    EXPECT_EQ(U16(oru::WideFromMultibyte("\xC3\xA9t\xC3\xA9")), u"\u00E9t\u00E9");
    EXPECT_TRUE(oru::WideFromMultibyte(nullptr).empty());
    EXPECT_THROW(oru::WideFromMultibyte("\xFF"), std::bad_cast);
}

// The units D83D DE00 must leave as one four-byte character, U+1F600. The same two units in
// reverse order form no pair and are refused.
TEST_F(TextConversion, Utf16ToLocaleMultibyte) {
    struct Case {
        std::u16string units;
        oru::ResultCode rc;
        std::string bytes;
    };
    const Case cases[] = {
        {u"plain", 0, "plain"},
        {u"caf\u00E9", 0, "caf\xC3\xA9"},
        {u"\xD83D\xDE00", 0, "\xF0\x9F\x98\x80"}, // the pair is converted as one character
        {std::u16string(u"a\0b", 3), 0, std::string("a\0b", 3)},
        {u"x\xD800y", oru::codes::invalid_argument, "unchanged"}, // an unpaired surrogate stands for itself
        {u"\xDE00\xD83D", oru::codes::invalid_argument, "unchanged"},
    };
    for (const auto& c : cases) {
        string_t out("unchanged");
        EXPECT_EQ(oru::WideToMultibyte(c.units.data(), c.units.size(), out), c.rc);
        EXPECT_EQ(Bytes(out), c.bytes);
    }

    char* block = nullptr;
    std::uint32_t length = 0;
    const std::u16string text = u"\u00E9t\u00E9";
    // The caller gets a terminated block and a length that leaves the terminator out: 2 + 1 + 2 =
    // 5 bytes.
    ASSERT_EQ(oru::WideToMultibyte(text.data(), text.size(), &block, &length), 0);
    EXPECT_EQ(length, 5u);
    EXPECT_STREQ(block, "\xC3\xA9t\xC3\xA9");
    platform::heap_free(block);
}

// BIG5-HKSCS gives two characters for some byte pairs (88 62 is U+00CA U+0304) and, writing, holds
// U+00CA back until it knows whether U+0304 follows: every character comes through, at the end of the
// text as well as inside it.
TEST(TextConversionBig5Hkscs, SequencesOfTwoCharactersAndHeldCharactersComeThroughWhole) {
    oru_test::GeneratedLocale locale("zh_HK", "BIG5-HKSCS");
    ASSERT_TRUE(locale.ok()) << "localedef could not make " << locale.name();
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    const Case cases[] = {
        {"\x88\x62", u"\u00CA\u0304"}, // the second character at the end of the text
        {"\x88\x62"
         "A",
         u"\u00CA\u0304A"},      // and inside it
        {"\x88\x66", u"\u00CA"}, // alone
        {"\x88\x66"
         "A\x88\x64",
         u"\u00CAA\u00CA\u030C"},
        {std::string("\x88\x62\0", 3), std::u16string(u"\u00CA\u0304\0", 3)},
    };
    // Each case runs in both directions. In the fourth, 88 66 is U+00CA alone and 88 64 is U+00CA
    // U+030C, so 5 bytes give 4 units; on the way back the held U+00CA has to be written before
    // the A.
    for (const auto& c : cases) {
        wstring_t wide(u"unchanged");
        EXPECT_EQ(oru::MultibyteToWide(c.bytes.data(), c.bytes.size(), wide), 0) << c.bytes;
        EXPECT_EQ(U16(wide), c.units) << c.bytes;
        string_t narrow("unchanged");
        EXPECT_EQ(oru::WideToMultibyte(c.units.data(), c.units.size(), narrow), 0) << c.bytes;
        EXPECT_EQ(Bytes(narrow), c.bytes);
        char* block = nullptr;
        std::uint32_t length = 0;
        ASSERT_EQ(oru::WideToMultibyte(c.units.data(), c.units.size(), &block, &length), 0) << c.bytes;
        EXPECT_EQ(std::string(block, length), c.bytes);
        EXPECT_EQ(block[length], 0);
        platform::heap_free(block);
    }
    // A cut pair still fails whole.
    wstring_t wide(u"unchanged");
    EXPECT_EQ(oru::MultibyteToWide("A\x88", 2, wide), oru::codes::invalid_argument);
    EXPECT_EQ(U16(wide), u"unchanged");
}

TEST_F(TextConversion, CharactersTheLocaleCannotExpressProduceNothing) {
    // Replaces the fixture's locale with one that cannot express U+00E9. The three letters before
    // it could be converted, yet none of them may reach the output.
    std::setlocale(LC_ALL, "C");
    const std::u16string text = u"caf\u00E9";
    string_t out("unchanged");
    EXPECT_EQ(oru::WideToMultibyte(text.data(), text.size(), out), oru::codes::invalid_argument);
    EXPECT_EQ(Bytes(out), "unchanged");
    char* block = nullptr;
    // Starts at 7 so that a write to the length on failure would show.
    std::uint32_t length = 7;
    EXPECT_EQ(oru::WideToMultibyte(text.data(), text.size(), &block, &length), oru::codes::invalid_argument);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(length, 7u);
    EXPECT_THROW(oru::WideToMultibyte(wstring_t(u"caf\u00E9")), std::bad_cast);
    EXPECT_EQ(Bytes(oru::WideToMultibyte(wstring_t(u"cafe"))), "cafe");
}

// F0 9F 98 80 is U+1F600; less 0x10000 that leaves 0xF600, whose upper ten bits give D83D and
// lower ten DE00. In "ab\xE2\x82" the two good letters are withheld along with the cut character.
TEST_F(TextConversion, Utf8ToUtf16) {
    struct Case {
        std::string bytes;
        oru::ResultCode rc;
        std::u16string units;
    };
    const Case cases[] = {
        {"abc", 0, u"abc"},
        {"\xC3\xA9", 0, u"\u00E9"},
        {"\xE2\x82\xAC", 0, u"\u20AC"},
        {"\xF0\x9F\x98\x80", 0, u"\xD83D\xDE00"},
        {"\xF4\x8F\xBF\xBF", 0, u"\xDBFF\xDFFF"},  // U+10FFFF, the last character UTF-16 holds
        {"\xC0\x80", 0, std::u16string(1, u'\0')}, // the following bytes are not checked
        {"\x80", oru::codes::invalid_argument, u"unchanged"},
        {"\xF8\x80\x80\x80\x80", oru::codes::invalid_argument, u"unchanged"},
        {"ab\xE2\x82", oru::codes::invalid_argument, u"unchanged"},
        {"\xF0\x9F\x98", oru::codes::invalid_argument, u"unchanged"},
        // Beyond U+10FFFF there is no surrogate pair: refused like other malformed input.
        {"\xF4\x90\x80\x80", oru::codes::invalid_argument, u"unchanged"},
        {"\xF5\x80\x80\x80", oru::codes::invalid_argument, u"unchanged"},
        {"\xF7\xBF\xBF\xBF", oru::codes::invalid_argument, u"unchanged"},
    };
    for (const auto& c : cases) {
        wstring_t out(u"unchanged");
        EXPECT_EQ(oru::FromUtf8(c.bytes.data(), c.bytes.size(), out), c.rc) << c.bytes;
        EXPECT_EQ(U16(out), c.units) << c.bytes;
    }
}

// The values sit on the edges of the two-, three- and four-byte forms. 0x800 splits into 0, 0x20
// and 0, which gives E0 A0 80. Past 0x10FFFF the returned count is 0.
TEST_F(TextConversion, EncodeUtf8) {
    struct Case {
        std::uint32_t code_point;
        std::string bytes;
    };
    const Case cases[] = {{0x80, "\xC2\x80"},
                          {0x7FF, "\xDF\xBF"},
                          {0x800, "\xE0\xA0\x80"},
                          {0xFFFF, "\xEF\xBF\xBF"},
                          {0x10000, "\xF0\x90\x80\x80"},
                          {0x10FFFF, "\xF4\x8F\xBF\xBF"},
                          {0x110000, ""}};
    for (const auto& c : cases) {
        char out[4] = {};
        const std::uint32_t n = oru::detail::EncodeUtf8(c.code_point, out);
        EXPECT_EQ(std::string(out, n), c.bytes) << std::hex << c.code_point;
    }
}

// A lone D800 becomes ED A0 80, the three-byte form of its value, whereas the locale conversion
// refuses it. Starting from "head:" shows that AppendUtf8 adds to the string instead of replacing
// it.
TEST_F(TextConversion, Utf16ToUtf8JoinsPairsAndEncodesLoneSurrogatesAsThemselves) {
    struct Case {
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"\xD800x", "\xED\xA0\x80x"},
        {u"\xDE00", "\xED\xB8\x80"},
    };
    for (const auto& c : cases) {
        string_t out("head:");
        oru::AppendUtf8(out, c.units.data(), c.units.size());
        EXPECT_EQ(Bytes(out), "head:" + c.bytes);
        char* block = nullptr;
        ASSERT_EQ(oru::ConvertToUtf8(c.units.data(), c.units.size(), &block), 0);
        EXPECT_EQ(std::string(block), c.bytes);
        platform::heap_free(block);
    }
}

TEST_F(TextConversion, QStringBecomesAFrameworkStringWithoutAllocator) {
    // The emoji must arrive as a surrogate pair, and a null QString gives an empty string.
    const wstring_t s = ToOruString(QString::fromUtf8("Tr\xC3\xA8s \xF0\x9F\x98\x80"));
    EXPECT_EQ(U16(s), u"Tr\u00E8s \xD83D\xDE00");
    EXPECT_EQ(s.allocator(), nullptr);
    EXPECT_TRUE(ToOruString(QString()).empty());
}

} // namespace
