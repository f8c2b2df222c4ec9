/*
 * Checks the functions that append numbers and text to a string under a width, fill, adjustment
 * and prefix. Each returns the number of characters it added, and the tests compare that count as
 * well as the text. Numbers come first, then padded text, then byte text, which is converted
 * through the current C locale, so those tests set one up.
 */
#include "util/format.h"

#include "generated_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using oru::wstring_t;
using oru::format::FormatSpec;

std::u16string U16(const wstring_t& s) {
    return std::u16string(s.data(), s.size());
}

// A positive adjustment aligns right, 0 puts the padding between prefix and digits, and a negative
// one aligns left.
FormatSpec Spec(std::int32_t width, char32_t fill, std::int32_t adjustment = 1, bool show_base = false) {
    FormatSpec spec;
    spec.width = width;
    spec.fill = static_cast<std::uint32_t>(fill);
    spec.adjustment = adjustment;
    spec.show_base = show_base;
    return spec;
}

TEST(NumberFormatting, UnsignedWithWidthFillBaseAndPrefix) {
    struct Case {
        FormatSpec spec;
        std::uint64_t value;
        std::int32_t base;
        std::u16string text;
    };
    // With width 8, 255 in base 16 has four characters with its prefix and so gets four of fill.
    // Aligned right they stand before the prefix, giving 00000xff; with adjustment 0 they follow
    // it, giving 0x0000ff. A width smaller than the number cuts nothing off.
    const Case cases[] = {
        {Spec(8, '0'), 0x80000041, 16, u"80000041"},
        {Spec(8, '0'), 0, 16, u"00000000"},
        {Spec(0, ' ', 1, true), 8, 8, u"010"},
        {Spec(0, ' ', 1, true), 255, 16, u"0xff"},
        {Spec(0, ' ', 1, true), 255, 10, u"255"},
        {Spec(8, '0', 1, true), 255, 16, u"00000xff"},
        {Spec(8, '0', 0, true), 255, 16, u"0x0000ff"},
        {Spec(8, ' ', -1, true), 255, 16, u"0xff    "},
        {Spec(8, 0x1F600), 5, 10, u"5"}, // a fill above 0xFFFF writes no padding
        {Spec(3, '*'), 12345, 10, u"12345"},
        {Spec(0, ' '), 5, 2, u"101"},
        {Spec(0, ' '), 35, 36, u"z"},
        {Spec(0, ' '), 0xFFFFFFFFFFFFFFFFull, 10, u"18446744073709551615"},
        {Spec(0, ' '), 38, 39, u"?"},  // digits past the table
        {Spec(0, ' '), 38, 100, u"?"}, // bases above 39 are taken as 39
        {Spec(0, ' '), 42, 0, u"42"},  // a base below 2 is taken as 10
    };
    for (const auto& c : cases) {
        // The text already there has to stay and is not counted in the result.
        wstring_t out(u"<");
        const std::uint32_t n = oru::format::AppendUnsigned(out, c.spec, c.value, c.base);
        EXPECT_EQ(U16(out), u"<" + c.text);
        EXPECT_EQ(n, c.text.size());
    }
}

TEST(NumberFormatting, AGivenPrefixReplacesTheBasePrefix) {
    wstring_t out;
    // The "-" takes the place of "0x" although the base is to be shown: one character of prefix,
    // three of fill and two digits make 6.
    EXPECT_EQ(oru::format::AppendUnsigned(out, Spec(6, ' ', 0, true), 42, 16, u"-", 1), 6u);
    EXPECT_EQ(U16(out), u"-   2a");
}

TEST(NumberFormatting, PaddedTextPlacesPaddingByAdjustment) {
    struct Case {
        std::int32_t adjustment;
        std::u16string text;
    };
    // Only the sign of the adjustment counts, so 5 acts like 1 and -7 like -1. The width of 9 less
    // 4 of prefix and 3 of text leaves two dots.
    const Case cases[] = {{5, u"..pre:txt"}, {0, u"pre:..txt"}, {-7, u"pre:txt.."}};
    for (const auto& c : cases) {
        wstring_t out;
        EXPECT_EQ(oru::format::AppendPadded(out, Spec(9, '.', c.adjustment), u"txt", 3, u"pre:", 4), 9u);
        EXPECT_EQ(U16(out), c.text);
    }
}

TEST(NumberFormatting, ByteTextIsWidenedThroughTheLocale) {
    // The accented letter in the table is two bytes in UTF-8 and does not convert in the "C"
    // locale.
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    struct Case {
        const char* text;
        FormatSpec spec;
        std::u16string result;
    };
    FormatSpec two = Spec(0, ' ');
    two.precision = 2;
    FormatSpec zero = Spec(4, '-');
    // A precision of 0 lets no text through, so the whole width is fill; a null text is padded in
    // the same way.
    zero.precision = 0;
    const Case cases[] = {
        {"ab", Spec(5, ' '), u"   ab"},
        {"ab", Spec(5, ' ', 0), u"   ab"}, // internal behaves like right
        {"ab", Spec(5, '_', -1), u"ab___"},
        {"abcdef", two, u"ab"},
        {"abc", zero, u"----"},
        {nullptr, Spec(2, '#'), u"##"},
        {"caf\xC3\xA9", Spec(0, ' '), u"caf\u00E9"},
        {"ab\xFF"
         "cd",
         Spec(0, ' '), u"ab"}, // the first byte that does not convert ends the text
    };
    for (const auto& c : cases) {
        wstring_t out;
        const std::uint32_t n = oru::format::AppendText(out, c.spec, c.text);
        EXPECT_EQ(U16(out), c.result);
        EXPECT_EQ(n, c.result.size());
    }
    std::setlocale(LC_ALL, "C");
}

// The second character of a BIG5-HKSCS pair that gives two (88 62 is U+00CA U+0304) is kept, inside
// the text and at its end.
TEST(ByteTextFormatting, KeepsBothCharactersOfAPairThatGivesTwo) {
    oru_test::GeneratedLocale locale("zh_HK", "BIG5-HKSCS");
    ASSERT_TRUE(locale.ok()) << "localedef could not make " << locale.name();
    // The second case shows that the extra character comes before the text that follows. In the
    // third, a first byte without its partner ends the text, and what came before it is kept.
    const struct {
        const char* text;
        std::u16string result;
    } cases[] = {{"\x88\x62", u"\u00CA\u0304"}, {"\x88\x62z", u"\u00CA\u0304z"}, {"a\x88", u"a"}};
    for (const auto& c : cases) {
        wstring_t out;
        // The count is of characters written, so the two bytes of the first case give 2 and the
        // three of the second give 3.
        EXPECT_EQ(oru::format::AppendText(out, Spec(0, ' '), c.text), c.result.size()) << c.text;
        EXPECT_EQ(U16(out), c.result) << c.text;
    }
}

} // namespace
