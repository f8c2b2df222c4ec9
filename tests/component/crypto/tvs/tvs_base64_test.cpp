/*
 * Runs Base64 texts through the size calculation and the decoder, where decoding stops at the
 * first character outside the alphabet and padding is optional.
 */
#include "tvs/tvs_base64.h"

#include "tvs_test_support.h"

namespace {

TEST(TvsBase64, DecodesTheLeadingRunOfTheAlphabet) {
    const struct {
        const char* text;
        std::uint32_t size;
        const char* bytes;
    } rows[] = {
        {"TWFu", 4, "Man"},
        {"TWE=", 4, "Ma"},
        {"TQ==", 4, "M"},
        {"TWFuTWE", 7, "ManMa"},
        {"TWFu TWFu", 4, "Man"},
        {"TWFu\nTWFu", 4, "Man"},
        {"T", 4, ""},
        {"", 1, ""},
        {"TW", 4, "M"},
        {"TWF", 4, "Ma"},
        {"+/+/", 4, "\xfb\xff\xbf"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Base64DecodedSize(r.text), r.size) << r.text;
        // The size is three bytes for each started group of four characters, plus one for the NUL:
        // seven characters give 2 * 3 + 1 = 7. Filling with 0xEE shows that the decoder itself
        // writes the NUL.
        std::vector<std::uint8_t> out(Base64DecodedSize(r.text), 0xEE);
        const std::uint32_t n = Base64Decode(out.data(), r.text);
        EXPECT_EQ(std::string(out.begin(), out.begin() + n), r.bytes) << r.text;
        EXPECT_EQ(out[n], 0) << "a NUL follows the decoded bytes";
    }
}

} // namespace
