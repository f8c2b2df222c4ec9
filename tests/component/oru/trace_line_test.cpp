/*
 * Exercises how a trace line is assembled in a record obtained from a tracer and then committed to
 * it. Begin has to succeed before there is a buffer; the writers then format into it, and a larger
 * record is requested when the text outgrows the present one. The line is committed by hand or
 * when the line object ends. A recording tracer keeps the requests and the committed lines, and
 * can be told to refuse growth.
 */
#include "util/trace_line.h"

#include "rtl/exceptions.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

namespace {

using oru::trace::TraceLine;
using oru::trace::TraceRecord;
using oru_test::RecordingTracer;

// The line committed by writing with `write` at level 700.
std::string Written(const std::function<void(TraceLine&)>& write, RecordingTracer& tracer) {
    tracer.lines.clear();
    TraceRecord record;
    EXPECT_TRUE(record.Begin(&tracer, 700));
    TraceLine line(record);
    write(line);
    line.Commit();
    // A line committed empty returns "", so "<nothing>" marks the different case where no line was
    // committed.
    return tracer.lines.empty() ? "<nothing>" : tracer.lines.back();
}

// The threshold is inclusive: 300 is traced, 301 is not. The refused Begin still reached the
// tracer with its request for 512 bytes, and a line over the empty record takes text without
// effect.
TEST(TraceLine, BeginAsksForA512ByteRecordAndUntracedLevelsWriteNothing) {
    RecordingTracer tracer;
    tracer.threshold = 300;
    TraceRecord record;
    EXPECT_FALSE(record.Begin(&tracer, 301));
    EXPECT_EQ(record.buffer, nullptr);
    {
        TraceLine line(record);
        EXPECT_EQ(line.Reserve(4), nullptr);
        oru::trace::PutText(line, "dropped");
    }
    EXPECT_TRUE(tracer.lines.empty());
    ASSERT_EQ(tracer.requests.size(), 1u);
    EXPECT_EQ(tracer.requests[0].size, 512u);

    EXPECT_TRUE(record.Begin(&tracer, 300));
    TraceLine line(record);
    EXPECT_EQ(line.Capacity(), 512u);
    EXPECT_EQ(line.Flags(), 0x201u);
    EXPECT_EQ(line.Precision(), 6);
    EXPECT_EQ(line.Width(), 0);
    EXPECT_EQ(line.Fill(), ' ');
    oru::trace::PutText(line, "kept");
    line.Commit();
    ASSERT_EQ(tracer.lines.size(), 1u);
    EXPECT_EQ(tracer.lines[0], "kept");
    EXPECT_FALSE(record.Begin(nullptr, 300));
}

TEST(TraceLine, WritersFormatTextsNumbersAndUtf16) {
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    RecordingTracer tracer;
    oru::format::FormatSpec hex8;
    hex8.width = 8;
    hex8.fill = '0';
    oru::format::FormatSpec wide_fill = hex8;
    wide_fill.fill = 0xE9; // two bytes in UTF-8: no padding
    oru::format::FormatSpec no_fill = hex8;
    no_fill.fill = 0x10000;
    oru::format::FormatSpec octal;
    octal.show_base = true;

    struct Case {
        std::function<void(TraceLine&)> write;
        std::string line;
    };
    const Case cases[] = {
        {[](TraceLine& l) { oru::trace::PutCString(l, nullptr); }, "(null)"},
        {[](TraceLine& l) { oru::trace::PutCString(l, "text"); }, "text"},
        {[](TraceLine& l) { oru::trace::PutHex32(l, 0x8000006b); }, "0x8000006b"},
        {[](TraceLine& l) { oru::trace::PutHex32(l, 10); }, "0x0000000a"},
        {[&](TraceLine& l) { oru::trace::PutUnsignedBase(l, hex8, 0x80000041, 16); }, "80000041"},
        {[&](TraceLine& l) { oru::trace::PutUnsignedBase(l, hex8, 0, 16); }, "00000000"},
        {[&](TraceLine& l) { oru::trace::PutUnsignedBase(l, wide_fill, 42, 10); }, "42"},
        {[&](TraceLine& l) { oru::trace::PutUnsignedBase(l, no_fill, 42, 10); }, "42"},
        {[&](TraceLine& l) { oru::trace::PutUnsignedBase(l, octal, 8, 8); }, "010"},
        {[](TraceLine& l) {
             l.SetWidth(6);
             oru::trace::PutText(l, "ab");
             oru::trace::PutText(l, "|"); // the width applies to one output only
         },
         "    ab|"},
        {[](TraceLine& l) {
             l.SetWidth(6);
             l.SetFill('.');
             l.SetFlags(l.Flags() | oru::trace::flag_left);
             oru::trace::PutText(l, "ab");
         },
         "ab...."},
        {[](TraceLine& l) {
             l.SetWidth(6);
             // The width covers prefix and digits together: "0x" and "1f" in 6 columns leave 2 for
             // padding, which this flag puts between them.
             l.SetFlags(oru::trace::flag_internal);
             oru::trace::PutText(l, "0x", 2, "1f", 2);
         },
         "0x  1f"},
        {[](TraceLine& l) {
             const std::u16string t = u"\u00E9\xD83D\xDE00";
             oru::trace::PutUtf16(l, t.data(), t.size());
         },
         "\xC3\xA9\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.write, tracer), c.line);
    // Set back by hand, since no fixture does it here. A failed EXPECT does not return, so this is
    // reached after a mismatch too.
    std::setlocale(LC_ALL, "C");
}

// The new size is the larger of twice the capacity and what the text needs: 600 bytes fit in 2 *
// 512 = 1024, while 2 + 3000 = 3002 do not. Growth is requested at level 1000 although the line
// began at 700.
TEST(TraceLine, LongLinesGrowTheRecordAtLevel1000) {
    RecordingTracer tracer;
    const std::string text(600, 'x');
    EXPECT_EQ(Written([&](TraceLine& l) { oru::trace::PutText(l, text.c_str()); }, tracer), text);
    ASSERT_EQ(tracer.requests.size(), 2u);
    EXPECT_EQ(tracer.requests[1].level, 1000u);
    EXPECT_EQ(tracer.requests[1].size, 1024u);

    // Cleared so that index 0 is again the request made by Begin and index 1 the growth.
    tracer.requests.clear();
    const std::string big(3000, 'y');
    EXPECT_EQ(Written(
                  [&](TraceLine& l) {
                      oru::trace::PutText(l, "ab");
                      oru::trace::PutText(l, big.c_str());
                  },
                  tracer),
              "ab" + big);
    EXPECT_EQ(tracer.requests.at(1).size, 3002u); // length + n exceeds twice the capacity
}

// When growth is refused, the "head " already written is given up too, and length and capacity
// drop to 0. The line is still committed, but empty.
TEST(TraceLine, RefusedGrowthWritesTheLineEmpty) {
    RecordingTracer tracer;
    tracer.refuse_growth = true;
    const std::string text(600, 'x');
    EXPECT_EQ(Written(
                  [&](TraceLine& l) {
                      oru::trace::PutText(l, "head ");
                      oru::trace::PutText(l, text.c_str());
                      EXPECT_EQ(l.Length(), 0u);
                      EXPECT_EQ(l.Capacity(), 0u);
                  },
                  tracer),
              "");

    RecordingTracer losing;
    losing.null_on_growth = true; // success without a record: nothing is left to commit
    Written([&](TraceLine& l) { oru::trace::PutText(l, text.c_str()); }, losing);
    EXPECT_TRUE(losing.lines.empty());
}

// The commit happens when the line object is destroyed, so the inner scope has to close before the
// tracer is checked.
TEST(TraceLine, ALineLeftUncommittedIsCommittedWhenItEnds) {
    RecordingTracer tracer;
    {
        TraceRecord record;
        ASSERT_TRUE(record.Begin(&tracer, 800));
        TraceLine line(record);
        oru::trace::PutText(line, "partial");
    }
    ASSERT_EQ(tracer.lines.size(), 1u);
    EXPECT_EQ(tracer.lines[0], "partial");
}

// Each exception writes its name, message and place, the outer one first and the inner one after
// the semicolon. The outer has no place, hence "At (0) "; the inner has no message, so only the
// full stop follows its dash.
TEST(TraceLine, PutExceptionWritesTheChainInTheLocalesText) {
    RecordingTracer tracer;
    const oru::RuntimeError e(u"outer", oru::CheckFailedException("rtl/x", 4));
    EXPECT_EQ(Written([&](TraceLine& l) { oru::trace::PutException(l, e); }, tracer),
              "RuntimeError - outer. At (0) ;CheckFailedException - . At rtl/x(4) ");
}

} // namespace
