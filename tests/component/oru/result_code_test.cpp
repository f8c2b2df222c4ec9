/*
 * Checks the lookup of texts for result codes, the sign test that separates failure from success,
 * and the translation of Win32 error numbers into result codes. The tests are tables of raw
 * unsigned values, which MakeResultCode turns into the signed type where a function takes one.
 * Values beside and between the known entries are included to pin down where each table or rule
 * ends.
 */
#include "rtl/result_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using oru::MakeResultCode;

// Also compares the stored length with the real one on every lookup, so a text changed without its
// length shows up here.
std::string Text(std::uint32_t code) {
    const auto t = oru::GetResultCodeText(MakeResultCode(code));
    EXPECT_EQ(std::strlen(t.text), t.length);
    return std::string(t.text, t.length);
}

TEST(ResultCodes, TextsOfTheGeneralAndSystemTables) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    // The unknown group has gaps inside a range, such as 0x80000047, and 0x80010117, just after a
    // known code. 0x00010100 differs from the known 0x80010100 only in the top bit, so the whole
    // value must match.
    const Case cases[] = {
        {0x00000000, "No error"},
        {0x00000001, "False"},
        {0x80000001, "Interface not supported"},
        {0x80000040, "Unexpected"},
        {0x80000041, "Out of memory"},
        {0x8000004B, "Unspecified error"},
        {0x8000004F, "Locked"},
        {0x80000058, "Stack is empty"},
        {0x80000072, "Unknown exception"},
        {0x80000079, "Trace level ok"},
        {0x8000007A, "Trace level prohibited"},
        {0x80000106, "Object is untrusted"},
        {0x80000221, "Operation timeout"},
        {0x80000313, "DateTime syntax error"},
        {0x80010100, "Unspecified platform error"},
        {0x80010110, "Cannot open an anonymous level security token"},
        {0x80010116, "Network error"},
        // Not in the tables.
        {0x80070005, "Unknown result code"},
        {0x00000002, "Unknown result code"},
        {0x80000047, "Unknown result code"},
        {0x80010117, "Unknown result code"},
        {0x00010100, "Unknown result code"},
        {0x80020001, "Unknown result code"},
        {0xFFFFFFFF, "Unknown result code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.code), c.text) << std::hex << c.code;
    // The fallback text also carries its length: 7 + 1 + 6 + 1 + 4 = 19.
    EXPECT_EQ(oru::GetResultCodeText(MakeResultCode(0x80000099)).length, 19u);
}

TEST(ResultCodes, GeneralTableAloneKnowsNoSystemCodes) {
    EXPECT_STREQ(oru::GetGeneralResultCodeText(MakeResultCode(0x80000046)).text, "Invalid argument");
    // The general lookup does not fall back to the system table, so a code from the 0x8001 range
    // gets the unknown text.
    EXPECT_STREQ(oru::GetGeneralResultCodeText(MakeResultCode(0x80010102)).text, "Unknown result code");
}

// The top bit alone decides: 0x7FFFFFFF is the largest success and 0x80000000 the first failure.
// The value 1, whose text is "False", therefore counts as success.
TEST(ResultCodes, FailedMeansNegative) {
    EXPECT_FALSE(oru::Failed(0));
    EXPECT_FALSE(oru::Failed(1));
    EXPECT_FALSE(oru::Failed(0x7FFFFFFF));
    EXPECT_TRUE(oru::Failed(MakeResultCode(0x80000000)));
    EXPECT_TRUE(oru::Failed(oru::codes::network_error));
}

TEST(ResultCodes, Win32ErrorsTranslateThroughTheFixedTable) {
    struct Case {
        std::uint32_t error;
        std::uint32_t code;
    };
    // Several errors may share one code, as 3, 53 and 267 do, so the translation cannot be
    // reversed. An unlisted error is combined with 0x80070000, so 4 becomes 0x80070004. For a
    // wrapped value the low 16 bits are looked up again: 0x800703E3 holds 0x3E3, which is 995, and
    // gives 0x80000051. The unlisted 0x80070004 comes back unchanged, and other negative values
    // all become 0x80010100.
    const Case cases[] = {
        {0, 0},
        {1, 0x80000042},
        {50, 0x80000042},
        {2, 0x80010102},
        {3, 0x80010103},
        {53, 0x80010103},
        {267, 0x80010103},
        {5, 0x80000045},
        {6, 0x80010101},
        {8, 0x80000041},
        {21, 0x80000063},
        {24, 0x8000005C},
        {31, 0x8000004B},
        {32, 0x80010104},
        {33, 0x80010104},
        {80, 0x80010105},
        {183, 0x80010105},
        {87, 0x80000046},
        {160, 0x80000046},
        {111, 0x80000044},
        {122, 0x80000044},
        {234, 0x80000044},
        {112, 0x80000062},
        {123, 0x80010109},
        {126, 0x80010112},
        {127, 0x80010107},
        {393, 0x80010114},
        {637, 0x80010113},
        {995, 0x80000051},
        {1168, 0x8000004C},
        {1347, 0x80010110},
        {1413, 0x8000005E},
        {1450, 0x8000006C},
        {1460, 0x80000221},
        {1630, 0x8000005D},
        {14001, 0x80010108},
        // Unlisted errors below 0x10000 are wrapped.
        {4, 0x80070004},
        {0xFFFF, 0x8007FFFF},
        // Success values stay successes.
        {0x10000, 0},
        {0x7FFFFFFF, 0},
        // Wrapped Windows errors are translated again by their low 16 bits.
        {0x80070002, 0x80010102},
        {0x80070005, 0x80000045},
        {0x800703E3, 0x80000051},
        {0x80070004, 0x80070004},
        // Other negative values.
        {0x80004005, 0x80010100},
        {0x80000041, 0x80010100},
        {0xFFFFFFFF, 0x80010100},
    };
    // Result codes are signed, so the cast lets failures compare equal to the unsigned values in
    // the table.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(oru::ResultFromWin32Error(c.error)), c.code)
            << std::hex << c.error;
}

} // namespace
