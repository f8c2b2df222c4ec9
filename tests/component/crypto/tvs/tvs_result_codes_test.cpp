/*
 * Checks the conversion between library results and framework codes in both directions, and the
 * text printed for a result. The conversion loses information: results without a code of their own
 * share 0x8000004b, which maps back to -8. Printing must leave the line's flags, width and fill as
 * it found them.
 */
#include "tvs/tvs_result_codes.h"

#include "recording_tracer.h"
#include "util/trace_line.h"

#include <gtest/gtest.h>

namespace {

TEST(TvsResultCodes, TenResultsHaveTheirOwnFrameworkCodeAndEveryOtherValueIsUnspecified) {
    const struct {
        TvsResult result;
        std::uint32_t code;
    } rows[] = {
        {-1, 0x8000006b},  {-2, 0x8000006a},  {-3, 0x80000046},  {-5, 0x80000043},  {-7, 0x80000041},
        {-10, 0x80010105}, {-11, 0x8000004c}, {-13, 0x8000005a}, {-14, 0x8000005c}, {-17, 0x80000106},
        {-4, 0x8000004b},  {-6, 0x8000004b},  {-8, 0x8000004b},  {-12, 0x8000004b}, {-18, 0x8000004b},
        {-20, 0x8000004b}, {-21, 0x8000004b}, {0, 0x8000004b},   {1, 0x8000004b},   {2, 0x8000004b},
    };
    for (const auto& row : rows)
        EXPECT_EQ(static_cast<std::uint32_t>(TvsResultToOru(row.result)), row.code) << row.result;
}

TEST(TvsResultCodes, FrameworkFailuresMapBackAndUnlistedOnesAreUnknown) {
    const struct {
        std::uint32_t code;
        TvsResult result;
    } rows[] = {
        {0x8000006b, -1},
        {0x8000006a, -2},
        {0x80000046, -3},
        {0x80000043, -5},
        {0x80000041, -7},
        {0x80010105, -10},
        {0x8000004c, -11},
        {0x8000005a, -13},
        {0x8000005c, -14},
        {0x80000106, -17},
        {0x8000004b, -8},
        {0x80000001, -8},
        {0, 0},
        {1, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OruToTvsResult(oru::MakeResultCode(row.code)), row.result) << std::hex << row.code;
}

std::string Printed(TvsResult result,
                    std::uint32_t flags = oru::trace::flag_decimal | oru::trace::flag_skip_white_space,
                    std::int32_t width = 0, char fill = ' ') {
    tvs_test::RecordingTracer tracer;
    oru::trace::TraceRecord record;
    EXPECT_TRUE(record.Begin(&tracer, 700));
    {
        oru::trace::TraceLine line(record);
        line.SetFlags(flags);
        line.SetWidth(width);
        line.SetFill(fill);
        PrintTvsResult(line, result);
        // The formatting state is compared after printing, so a change that PrintTvsResult does
        // not undo fails here.
        EXPECT_EQ(line.Flags(), flags);
        EXPECT_EQ(line.Width(), width);
        EXPECT_EQ(line.Fill(), fill);
        line.Commit();
    }
    // at() throws when no line was committed, instead of reading past the end.
    return tracer.lines.at(0);
}

TEST(TvsResultCodes, PrintsNamesAndUnknownValuesInTheLineBase) {
    EXPECT_EQ(Printed(-17), "tvsErrUntrusted");
    EXPECT_EQ(Printed(0), "tvsOk");
    EXPECT_EQ(Printed(2), "tvsIncompleteSignature");
    EXPECT_EQ(Printed(-20), "tvsErrRdbAlreadyExists");
    EXPECT_EQ(Printed(-21), "Unknown TVS error code: -21 (0xffffffeb)");
    EXPECT_EQ(Printed(3), "Unknown TVS error code: 3 (0x00000003)");
    // The first number follows the line's base, and the one in brackets stays eight-digit
    // hexadecimal. Width 12 would pad the eight digits with four asterisks if it applied; none are
    // expected.
    EXPECT_EQ(Printed(-21, oru::trace::flag_hexadecimal, 12, '*'),
              "Unknown TVS error code: ffffffeb (0xffffffeb)");
    EXPECT_EQ(Printed(-21, oru::trace::flag_octal), "Unknown TVS error code: 37777777753 (0xffffffeb)");
}

} // namespace
