/*
 * Drives a locator's tracer from settings through CreateTraceRecord and CommitTraceRecord, and
 * compares what reaches the trace file with what reaches a fake memory channel. One threshold
 * gates the file and another the channel; a record is begun when its level passes either. Each
 * test has its own LocatorFixture, whose settings have already opened a file, and reads that file
 * back through Lines().
 */
#include "util/locator_tracer.h"

#include "rtl/memory_trace_channel.h"

#include "locator_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace oru_test;

// The memory trace channel of the base services, as a test double.
class FakeChannel : public oru::IMemoryTraceChannel, public oru::IMemoryTraceLevel {
public:
    using interfaces = oru::interface_list<oru::IMemoryTraceChannel, oru::IMemoryTraceLevel>;
    // The ranges are copied into strings, so the tests can look at them after the call has
    // returned.
    oru::ResultCode WriteLine(const oru::MemoryTraceLine* line) override {
        EXPECT_EQ(line->text_begin, line->text2_begin);
        EXPECT_EQ(line->text_end, line->text2_end);
        texts.emplace_back(line->text_begin, line->text_end);
        headers.emplace_back(line->header_begin, line->header_end);
        levels.push_back(line->level);
        return 0;
    }
    oru::ResultCode SetLevel(std::uint32_t level) override {
        set_levels.push_back(level);
        return 0;
    }
    std::vector<std::string> texts, headers;
    std::vector<std::uint32_t> levels, set_levels;
};

oru_helpers::TracerSettings Settings(std::uint32_t level, std::uint32_t memory_level = 0,
                                     bool use_memory = false, const char* file = nullptr) {
    oru_helpers::TracerSettings s;
    s.level = level;
    s.memory_level = memory_level;
    s.use_memory_level = use_memory ? 1 : 0;
    // Only the pointer is kept, so the caller's string must outlive the settings. With null,
    // tracing goes on in the file already open.
    s.trace_file = file;
    return s;
}

TEST(LocatorTracer, ThresholdsDecideWhatIsBegunAndWritten) {
    LocatorFixture fixture;
    auto& loc = *fixture.locator;
    // Without the channel's level interface the memory threshold stays 0xFFFFFFFF.
    const auto s = Settings(300);
    loc.SetTracerSettings(&s);
    // 5000 is above the file threshold of 300, but the memory threshold lets it begin. 301 below
    // gets in the same way and is then kept out of the file.
    EXPECT_EQ(loc.CreateTraceRecord(5000, nullptr, 0), oru::codes::trace_level_ok);
    Trace(&loc, 301, "begun, not written");
    Trace(&loc, 300, "written");
    EXPECT_EQ(fixture.Lines().back(), "ERR\twritten");
    EXPECT_FALSE(HasLine(fixture.Lines(), "ERR\tbegun, not written"));
}

TEST(LocatorTracer, MemoryChannelLevelAndLines) {
    LocatorFixture fixture;
    auto& loc = *fixture.locator;
    auto* channel = oru::Object<FakeChannel>::New(nullptr);
    ASSERT_EQ(oru_helpers::AddServices(&loc, oru::memory_channel_clsid,
                                       Ids({oru::IMemoryTraceChannel::IID, oru::IMemoryTraceLevel::IID}),
                                       static_cast<oru::IMemoryTraceChannel*>(channel)),
              0);
    // With the flag set the channel gets 900; without it memory_level is ignored and the channel
    // follows level, 300.
    const struct {
        std::uint32_t level, memory_level;
        bool use_memory;
        std::uint32_t memory_threshold;
    } cases[] = {{300, 900, true, 900}, {300, 900, false, 300}};
    for (const auto& c : cases) {
        const auto s = Settings(c.level, c.memory_level, c.use_memory);
        loc.SetTracerSettings(&s);
        EXPECT_EQ(channel->set_levels.back(), c.memory_threshold);
    }
    // Both thresholds at 300 now.
    char* record = nullptr;
    // 301 passes neither threshold: a call that wants a record gets not_matched and no record,
    // while a call with null only asks and gets trace_level_prohibited.
    EXPECT_EQ(loc.CreateTraceRecord(301, &record, 512), oru::codes::not_matched);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(loc.CreateTraceRecord(301, nullptr, 0), oru::codes::trace_level_prohibited);
    EXPECT_EQ(loc.CreateTraceRecord(300, nullptr, 0), oru::codes::trace_level_ok);
    Trace(&loc, 300, "to both");
    ASSERT_FALSE(channel->texts.empty());
    EXPECT_EQ(channel->texts.back(), "to both");
    EXPECT_EQ(channel->levels.back(), 300u);
    EXPECT_EQ(channel->headers.back().rfind("ORU_TRACE: ", 0), 0u);
    EXPECT_EQ(channel->headers.back().substr(channel->headers.back().size() - 5), "\tERR\t");

    const auto before = channel->texts.size();
    loc.Shutdown(); // closes the channel for good
    Trace(&loc, 100, "after shutdown");
    EXPECT_EQ(channel->texts.size(), before);
    EXPECT_EQ(fixture.Lines().back(), "ALW\tafter shutdown");
    // Drops the test's own reference from New, which kept the recorded lines readable after the
    // shutdown.
    channel->Release();
}

TEST(LocatorTracer, GrowingARecordKeepsItsLevelAndText) {
    LocatorFixture fixture;
    auto& loc = *fixture.locator;
    char* record = nullptr;
    ASSERT_EQ(loc.CreateTraceRecord(800, &record, 4), 0);
    std::memcpy(record, "abcd", 4);
    // A non-null record is grown, not started anew: its four characters and its level 800 stay,
    // and the 1000 is ignored. The call may change the pointer, so later writes must go through
    // record.
    ASSERT_EQ(loc.CreateTraceRecord(1000, &record, 4096), 0);
    std::memcpy(record + 4, "ef", 2);
    // The length is the text written, 4 + 2, not the capacity of 4096.
    ASSERT_EQ(loc.CommitTraceRecord(record, 6), 0);
    EXPECT_EQ(fixture.Lines().back(), "DBG\tabcdef");
}

TEST(LocatorTracer, SettingsOpenTheTraceFileOnceAndAreAcknowledged) {
    LocatorFixture fixture; // its settings opened the fixture's file
    auto& loc = *fixture.locator;
    EXPECT_EQ(fixture.Lines().front(), "ANY\tSetted tracer settings");
    const std::string second = TempTracePath();
    // The highest threshold lets every level through, so a missing line can only come from the
    // file's state.
    const auto s = Settings(0xFFFFFFFF, 0, false, second.c_str());
    EXPECT_EQ(loc.SetTracerSettings(&s), 0);
    Trace(&loc, 300, "nowhere");
    // A second file name leaves the open file in a failed state: nothing more is written to either.
    EXPECT_FALSE(HasLine(fixture.Lines(), "ERR\tnowhere"));
    EXPECT_TRUE(TraceLines(second).empty());
    std::remove(second.c_str());
}

TEST(LocatorTracer, SettingsAndCommitsFromManyThreadsKeepWholeLines) {
    LocatorFixture fixture;
    auto& loc = *fixture.locator;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (t == 0) {
                    const auto s = Settings(0xFFFFFFFF);
                    loc.SetTracerSettings(&s);
                } else {
                    Trace(&loc, 700, "a whole line");
                }
            }
        });
    for (auto& t : threads)
        t.join();
    // Lines mixed by two threads would equal neither text. The file is read only after all threads
    // have joined.
    for (const auto& line : fixture.Lines())
        EXPECT_TRUE(line == "INF\ta whole line" || line == "ANY\tSetted tracer settings") << line;
}

} // namespace
