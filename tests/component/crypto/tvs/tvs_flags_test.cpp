/*
 * Pins down how two verification flag words merge, how a timestamp's word is formed, and which
 * rank a word gets, 0 being the best and 9 the worst.
 */
#include "tvs/tvs_flags.h"

#include <gtest/gtest.h>

namespace {

using namespace VerificationResultFlags;

TEST(TvsFlags, MergeKeepsTrustedOnlyWhenBothHaveIt) {
    EXPECT_EQ(TvsMergeFlags(Signed | Trusted, Signed), Signed);
    EXPECT_EQ(TvsMergeFlags(0x3, 0x13), 0x13u);
    EXPECT_EQ(TvsMergeFlags(0x3, 0), 0x1u);
    EXPECT_EQ(TvsMergeFlags(0x2, 0x2), 0x2u);
    // All bits are united except 0x2, which both sides must have: 0x401 and 0x80002 give 0x80403,
    // and 0x2 then drops out.
    EXPECT_EQ(TvsMergeFlags(0x401, 0x80002), 0x80401u);
    EXPECT_EQ(TvsTimestampWord(0), 0u);
    EXPECT_EQ(TvsTimestampWord(Trusted), Trusted | CounterSignatureUsed);
}

TEST(TvsFlags, RanksFromTrustedToNothing) {
    const struct {
        std::uint32_t flags;
        int rank;
    } rows[] = {
        {0x3, 0},     {0x13, 1},    {0x1, 2},   {0x80003, 0}, // a bad link bit alone keeps the rank
        {0x4003, 3},  {0x40003, 4}, {0x803, 5}, {0x1001, 5},  {0x8001, 6},
        {0x10001, 6}, {0x20001, 6}, {0x401, 7}, {0x101, 8},   {0x201, 8},
        {0x2001, 8},  {0x2, 8},     {0x0, 9},   {0x40401, 7}, {0x4803, 5},
    };
    // With several bits set the worse rank wins: 0x4003 ranks 3 and 0x803 ranks 5, so 0x4803 ranks
    // 5.
    for (const auto& row : rows)
        EXPECT_EQ(TvsRankFlags(row.flags), row.rank) << std::hex << row.flags;
}

} // namespace
