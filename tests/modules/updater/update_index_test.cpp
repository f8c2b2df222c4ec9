// The engine's update index format: what it reads, and every form it refuses.
#include "published_time.h"
#include "update_index.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using updater_engine::IndexStatus;
using updater_engine::ParseUpdateIndex;

const std::string digest(64, 'a');

std::string Entry(const std::string& path, const std::string& extra = "") {
    return "<file path=\"" + path + "\" component=\"C\" size=\"3\" streebog256=\"" + digest + "\"" + extra +
           "/>";
}

std::string Index(const std::string& body,
                  const std::string& root_attributes = "format=\"1\" published=\"2024-02-29T23:59:59Z\"") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<index " + root_attributes + ">" + body +
           "</index>\n";
}

IndexStatus StatusOf(const std::string& text) {
    return ParseUpdateIndex(text.data(), text.size()).status;
}

TEST(UpdateIndex, ReadsEntriesInDocumentOrder) {
    const std::string text = Index(
        "\n  <!-- a comment -->\n  " + Entry("b/x.bin") + "\n  " + "<file streebog256=\"" +
        std::string(64, 'F') + "\" size=\"18446744073709551615\" component=\"D\" path=\"a.bin\"></file>\n");
    const auto parsed = ParseUpdateIndex(text.data(), text.size());
    ASSERT_EQ(parsed.status, IndexStatus::ok) << parsed.error;
    ASSERT_EQ(parsed.index.entries.size(), 2u);
    EXPECT_EQ(parsed.index.entries[0].path, "b/x.bin");
    EXPECT_EQ(parsed.index.entries[0].component, "C");
    EXPECT_EQ(parsed.index.entries[0].size, 3u);
    EXPECT_EQ(parsed.index.entries[1].size, 18446744073709551615u);
    EXPECT_EQ(parsed.index.entries[1].digest[0], 0xFF);
    EXPECT_EQ(parsed.index.published, 1709251199);
    EXPECT_EQ(updater_engine::PublishedTimeText(parsed.index.published), "2024-02-29T23:59:59Z");
    EXPECT_EQ(StatusOf(Index("")), IndexStatus::ok); // an empty index is an index
    EXPECT_EQ(StatusOf(Index("", "published=\"1970-01-01T00:00:00Z\" format=\"1\"")), IndexStatus::ok);
}

TEST(UpdateIndex, ReadsOnlyAPublicationTimeOfTheOneForm) {
    struct Case {
        const char* published;
        bool read;
    };
    const Case cases[] = {
        {"2024-02-29T23:59:59Z", true},   {"2000-02-29T00:00:00Z", true},
        {"1970-01-01T00:00:00Z", true},   {"2023-02-29T00:00:00Z", false}, // not a leap year
        {"1900-02-29T00:00:00Z", false},  {"1969-12-31T23:59:59Z", false},
        {"2024-13-01T00:00:00Z", false},  {"2024-00-01T00:00:00Z", false},
        {"2024-04-31T00:00:00Z", false},  {"2024-01-01T24:00:00Z", false},
        {"2024-01-01T00:60:00Z", false},  {"2024-01-01T00:00:60Z", false},
        {"2024-01-01T00:00:00", false},   {"2024-01-01T00:00:00+00:00", false},
        {"2024-01-01 00:00:00Z", false},  {"2024-1-01T00:00:00Z", false},
        {" 2024-01-01T00:00:00Z", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusOf(Index("", std::string("format=\"1\" published=\"") + c.published + "\"")),
                  c.read ? IndexStatus::ok : IndexStatus::malformed)
            << c.published;
}

TEST(UpdateIndex, LeavesANewerFormatAlone) {
    for (const std::string root : {"format=\"2\"", "format=\"2\" signed-at=\"later\""}) {
        const std::string text = Index("<anything new=\"1\"/>", root);
        const auto parsed = ParseUpdateIndex(text.data(), text.size());
        EXPECT_EQ(parsed.status, IndexStatus::newer_format) << root;
        EXPECT_EQ(parsed.index.format, 2u);
    }
}

TEST(UpdateIndex, RefusesWhatTheFormatDoesNotAllow) {
    const std::string dtd =
        "<?xml version=\"1.0\"?><!DOCTYPE index [<!ENTITY e \"x\">]><index format=\"1\">" + Entry("&e;") +
        "</index>";
    const std::string cases[] = {
        "",
        "not xml",
        Index(Entry("a")).substr(0, 60),                 // cut
        Index(Entry("a")) + "<index format=\"1\"/>",     // a second root
        dtd,                                             // a document type declaration
        Index(Entry("a")).insert(0, "<?pi x?>"),         // a processing instruction
        "<update format=\"1\"/>",                        // another root
        Index("", ""),                                   // no format
        Index("", "format=\"1\""),                       // no publication time
        Index("", "published=\"2024-01-01T00:00:00Z\""), // no format
        Index("", "format=\"1\" published=\"2024-01-01T00:00:00Z\" extra=\"x\""), // an unknown root attribute
        Index("", "format=\"one\""),
        Index("", "format=\"0\""),
        Index("", "format=\"01\""),
        Index("<folder/>"),                                     // an unknown element
        Index("<file><file/></file>"),                          // nesting
        Index(Entry("a", " mode=\"x\"")),                       // an unknown attribute
        Index("text"),                                          // text
        Index("<file path=\"a\" component=\"C\" size=\"3\"/>"), // a missing attribute
        Index(Entry("a") + Entry("a")),                         // a duplicate path
        Index(Entry("a") + Entry("a/b")),                       // a path that is also a folder
        Index(Entry("../a")),                                   // an unsafe path
        Index(Entry("/a")),
        Index(Entry("a\\b")),
        Index(Entry(std::string(256, 'a'))),               // a segment longer than 255 bytes
        Index(Entry("b/" + std::string(256, 'a') + "/c")), // also further in
        Index(Entry(std::string(2048, 'a') + "/" + std::string(2048, 'b'))), // a path over 4096 bytes
        Index(Entry("a&#9;b")), // a control character by reference
        Index(Entry("a&#0;b")),
        Index("<file path=\"a\" component=\"C\" size=\"-3\" streebog256=\"" + digest + "\"/>"),
        Index("<file path=\"a\" component=\"C\" size=\"18446744073709551616\" streebog256=\"" + digest +
              "\"/>"),
        Index("<file path=\"a\" component=\"C\" size=\"3\" streebog256=\"" + digest.substr(1) + "\"/>"),
    };
    for (const std::string& text : cases)
        EXPECT_EQ(StatusOf(text), IndexStatus::malformed) << text;
}

TEST(UpdateIndex, RefusesAnIndexOverSixtyFourMebibytes) {
    const std::string comment = "<!--" + std::string(updater_engine::max_index_size, ' ') + "-->";
    EXPECT_EQ(StatusOf(Index(comment)), IndexStatus::malformed);
    const std::string fits = Index("<!--" + std::string(updater_engine::max_index_size - 200, ' ') + "-->");
    EXPECT_EQ(StatusOf(fits), IndexStatus::ok);
}

} // namespace
