/*
 * Checks the conversion of single characters to and from the multibyte encoding of the current C
 * locale. The fixture selects UTF-8, and each conversion carries a multibyte_state that can hold
 * the start of an unfinished character between calls.
 */
#include "platform/locale_text.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

class PlatformLocaleText : public ::testing::Test {
protected:
    // A system without this locale fails here, and the test body is then not run.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
    // The locale belongs to the whole process, so it is put back to the one a program starts with.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(PlatformLocaleText, CharactersToMultibyte) {
    struct Case {
        char32_t ch;
        std::uint32_t error;
        std::string bytes;
    };
    const Case cases[] = {
        {U'a', 0, "a"},
        {0xE9, 0, "\xC3\xA9"},
        {0x1F600, 0, "\xF0\x9F\x98\x80"}, // above 0xFFFF, whole
        {0, 0, std::string(1, '\0')},
        {0xD800, platform::error_no_unicode_translation, ""},
    };
    for (const auto& c : cases) {
        // A new state for each case keeps one conversion from affecting the next.
        platform::multibyte_state state;
        char out[platform::max_multibyte_length];
        std::size_t n = 0;
        EXPECT_EQ(platform::char_to_multibyte(c.ch, out, n, state), c.error);
        if (c.error == 0) {
            EXPECT_EQ(std::string(out, n), c.bytes);
        }
    }
    // The same 0xE9 that became two bytes under UTF-8 has no form here, which shows that the
    // locale is looked up at the call.
    std::setlocale(LC_ALL, "C");
    platform::multibyte_state state;
    char out[platform::max_multibyte_length];
    std::size_t n = 0;
    EXPECT_EQ(platform::char_to_multibyte(0xE9, out, n, state), platform::error_no_unicode_translation);
}

TEST_F(PlatformLocaleText, MultibyteToCharacters) {
    struct Case {
        std::string bytes;
        std::uint32_t error;
        char32_t ch;
        std::size_t length;
    };
    // The length counts only the bytes used: the "!" after 0xE9 is left for the next call. A byte
    // that cannot begin a character and a character cut short give different errors.
    const Case cases[] = {
        {"ab", 0, U'a', 1},
        {std::string(1, '\0'), 0, 0, 1}, // a zero byte is one character of one byte
        {"\xC3\xA9!", 0, 0xE9, 2},
        {"\xF0\x9F\x98\x80", 0, 0x1F600, 4},
        {"\xFF", platform::error_no_unicode_translation, 0, 0},
        {"\xE2\x82", platform::error_insufficient_buffer, 0, 0},
    };
    for (const auto& c : cases) {
        platform::multibyte_state state;
        char32_t ch = 0;
        std::size_t n = 0;
        EXPECT_EQ(platform::multibyte_to_char(c.bytes.data(), c.bytes.size(), ch, n, state), c.error)
            << c.bytes;
        if (c.error == 0) {
            EXPECT_EQ(ch, c.ch);
            EXPECT_EQ(n, c.length);
        }
    }
}

TEST_F(PlatformLocaleText, ACharacterCutByTheBytesCompletesWithTheNextOnes) {
    // One state serves all three calls. It keeps E2 and then 82 while the calls ask for more, so
    // AC alone completes 0x20AC.
    platform::multibyte_state state;
    char32_t ch = 0;
    std::size_t n = 0;
    const char euro[] = "\xE2\x82\xAC";
    EXPECT_EQ(platform::multibyte_to_char(euro, 1, ch, n, state), platform::error_insufficient_buffer);
    EXPECT_EQ(platform::multibyte_to_char(euro + 1, 1, ch, n, state), platform::error_insufficient_buffer);
    EXPECT_EQ(platform::multibyte_to_char(euro + 2, 1, ch, n, state), 0u);
    EXPECT_EQ(ch, 0x20AC);
}

} // namespace
