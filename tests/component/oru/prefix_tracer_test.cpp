/*
 * Checks a tracer that wraps a parent tracer and puts a prefix and a tab before each committed
 * line. Records are requested from the wrapper, which asks the parent for extra room, and a commit
 * delivers prefix and text together. RecordingTracer plays the parent and keeps the requests,
 * lines and reference count that the tests inspect. The size arithmetic gets most attention,
 * because the prefix bytes must survive growth, a size of 0 and sizes near the 32-bit limit.
 */
#include "rtl/prefix_tracer.h"

#include "util/trace_line.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using oru_test::RecordingTracer;

TEST(PrefixTracer, EveryLineOfTheParentGetsThePrefixAndATab) {
    RecordingTracer parent;
    {
        // The length 3 leaves out the terminator. With the tab the prefix takes 4 bytes, hence the
        // 512 + 4 requested below. The inner scope ends the tracer before the reference count is
        // checked.
        auto tracer = oru::trace::CreatePrefixTracer(&parent, "Xyz", 3);
        oru::trace::TraceRecord record;
        ASSERT_TRUE(record.Begin(tracer.get(), 300));
        oru::trace::TraceLine line(record);
        oru::trace::PutText(line, "text");
        line.Commit();
        EXPECT_EQ(parent.requests[0].size, 512u + 4);
        void* raw = nullptr;
        ASSERT_EQ(tracer->QueryInterface(oru::trace::IPrefixTracer::IID, &raw), 0);
        auto* prefix = static_cast<oru::trace::IPrefixTracer*>(raw);
        EXPECT_EQ(std::string(prefix->GetPrefix()->data()), "Xyz\t");
        EXPECT_EQ(prefix->GetParent(), &parent);
        // Gives back the reference from QueryInterface. Without it the tracer would outlive the
        // scope and keep its hold on the parent, and the final count would not be 1.
        prefix->Release();
    }
    ASSERT_EQ(parent.lines.size(), 1u);
    EXPECT_EQ(parent.lines[0], "Xyz\ttext");
    EXPECT_EQ(parent.refs, 1);
}

TEST(PrefixTracer, GrowthKeepsTheReservedBytesAndTheText) {
    RecordingTracer parent;
    auto tracer = oru::trace::CreatePrefixTracer(&parent, "P", 1);
    oru::trace::TraceRecord record;
    ASSERT_TRUE(record.Begin(tracer.get(), 300));
    oru::trace::TraceLine line(record);
    // 2000 characters exceed the initial 512, so the record must grow while text is being added,
    // and the prefix room in front has to move with it.
    const std::string long_text(2000, 'a');
    oru::trace::PutText(line, long_text.c_str());
    line.Commit();
    ASSERT_EQ(parent.lines.size(), 1u);
    EXPECT_EQ(parent.lines[0], "P\t" + long_text);
    EXPECT_EQ(parent.requests.back().level, 1000u); // a growth request
}

TEST(PrefixTracer, ParentAnswersPassThrough) {
    RecordingTracer parent;
    parent.threshold = 300;
    auto tracer = oru::trace::CreatePrefixTracer(&parent, "P", 1);
    char* record = nullptr;
    // With a record pointer a refused level gives not_matched. With a null pointer the call is
    // only a question about the level, answered by one of the two trace_level codes.
    EXPECT_EQ(tracer->CreateTraceRecord(301, &record, 512), oru::codes::not_matched);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(tracer->CreateTraceRecord(301, nullptr, 0), oru::codes::trace_level_prohibited);
    EXPECT_EQ(tracer->CreateTraceRecord(300, nullptr, 0), oru::codes::trace_level_ok);
    EXPECT_EQ(parent.requests.back().size, 0u); // a size of 0 stays 0
}

TEST(PrefixTracer, ASizeWithNoRoomLeftForThePrefixIsRefused) {
    RecordingTracer parent;
    parent.refuse_growth = true; // a growth that reaches the parent is refused there
    auto tracer = oru::trace::CreatePrefixTracer(&parent, "Xyz", 3); // 4 bytes in front
    // With 4 prefix bytes, 0xFFFFFFFB becomes exactly 0xFFFFFFFF, while 0xFFFFFFFC would wrap to 0
    // and ask the parent for far too little.
    const struct {
        const char* name;
        std::uint32_t size;
        bool reaches_parent;
    } cases[] = {{"largest that fits", 0xFFFFFFFBu, true},
                 {"one more", 0xFFFFFFFCu, false},
                 {"largest", 0xFFFFFFFFu, false}};
    for (const auto& c : cases) {
        char* held = nullptr;
        ASSERT_EQ(tracer->CreateTraceRecord(300, &held, 512), 0);
        // Both refusals return out_of_memory, so only the number of requests tells whether the
        // parent or the wrapper refused.
        const auto asked = parent.requests.size();
        char* grown = held;
        EXPECT_EQ(tracer->CreateTraceRecord(1000, &grown, c.size), oru::codes::out_of_memory) << c.name;
        EXPECT_EQ(grown, held) << c.name; // the record stays as it was
        EXPECT_EQ(parent.requests.size(), asked + (c.reaches_parent ? 1 : 0)) << c.name;
        if (c.reaches_parent) {
            EXPECT_EQ(parent.requests.back().size, 0xFFFFFFFFu) << c.name;
        }
        tracer->CommitTraceRecord(held, 0);
    }
}

// A record begun at size 0 still gets the prefix's bytes from the parent, which blocks exactly the size
// asked: the commit writes the prefix there, not past the end of the block.
TEST(PrefixTracer, ARecordOfSizeZeroStillHoldsThePrefix) {
    RecordingTracer parent;
    auto tracer = oru::trace::CreatePrefixTracer(&parent, "Xyz", 3);
    char* record = nullptr;
    ASSERT_EQ(tracer->CreateTraceRecord(300, &record, 0), 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(parent.requests.back().size, 4u);
    // The committed length counts text without the prefix, so 0 still yields a line of four
    // characters.
    EXPECT_EQ(tracer->CommitTraceRecord(record, 0), 0);
    ASSERT_EQ(parent.lines.size(), 1u);
    EXPECT_EQ(parent.lines[0], "Xyz\t");
}

TEST(PrefixTracer, AnEmptyPrefixIsTheParentItself) {
    RecordingTracer parent;
    {
        auto tracer = oru::trace::CreatePrefixTracer(&parent, "", 0);
        EXPECT_EQ(tracer.get(), &parent);
        // One reference is the parent's own and one belongs to the returned pointer, so callers
        // release it the same way whether or not a wrapper was made.
        EXPECT_EQ(parent.refs, 2);
    }
    EXPECT_EQ(parent.refs, 1);
}

} // namespace
