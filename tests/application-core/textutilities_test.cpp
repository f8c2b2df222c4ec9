// appendSlash and formatText.
#include "common/textutilities.h"

#include <clocale>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

// Compares appendSlash and formatText with fixed expectations: a slash is added even after an
// existing one, and formatted text must come out whole whatever its length, stop at a zero
// character, or end in an exception when an argument cannot be converted.
TEST(AppendSlash, AlwaysAppendsOneSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"index", "index/"}, {"index/", "index//"}, {"", "/"}, {"a/b", "a/b/"}};
    for (const auto& c : cases)
        EXPECT_EQ(appendSlash(c.first), QString(c.second)) << c.first;
}

TEST(FormatText, FormatsTextsOfAnyLength) {
    const std::string text63(63, 'a');
    const std::string text64(64, 'b');
    const std::string long1000(1000, 'c');
    // The results are computed while the array is initialized, so an exception from formatText
    // would end the test before the loop. The long case gives 3 + 1000 + 10 = 1013 characters.
    const struct {
        const char* name;
        std::string result;
        std::string expected;
    } cases[] = {
        {"resource name", formatText(":/Icons/UPD_Images/Group%d.png", 3), ":/Icons/UPD_Images/Group3.png"},
        {"empty", formatText("%s", ""), ""},
        {"63 characters fit the first buffer", formatText("%s", text63.c_str()), text63},
        {"64 characters need a second one", formatText("%s", text64.c_str()), text64},
        // Several retries, each of which must read the arguments from the start again.
        {"long text with several arguments",
         formatText("%d-%s-%s-%d-%c", 42, long1000.c_str(), "tail", -7, 'z'),
         "42-" + long1000 + "-tail--7-z"},
        {"text after an embedded zero is dropped", formatText("ab%cde", 0), "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
}

// A failed conversion is not a matter of buffer size, so the call must end in an exception instead
// of retrying with a larger buffer.
TEST(FormatText, AnUnformattableArgumentIsAnError) {
    const char* previous = std::setlocale(LC_ALL, "C");
    const std::string saved = previous ? previous : "C";
    // A wide character that the ASCII locale cannot represent.
    EXPECT_THROW(formatText("%ls", L"\u00e9t\u00e9"), std::runtime_error);
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
