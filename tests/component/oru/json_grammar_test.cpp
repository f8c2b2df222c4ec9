/*
 * Checks the JSON reader and writer against each other and against fixed texts. Tables of cases
 * are parsed into a tree, which is compared by its result code and its compact rewriting, or
 * written out again with different layout options. The remaining tests look at the tree directly
 * or replace one end: a stream that hands out small pieces or fails, and a sink that runs full.
 * Since a reader case is judged through the compact writer, a change in how the writer escapes
 * text also shows up in the reader's cases.
 */
#include "json_test_util.h"

#include "serialization/json_grammar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace oru;
using oru_test::Compact;
using oru_test::ParseText;
using oru_test::WriteText;

struct ReadCase {
    std::string text;
    ResultCode code;
    std::string tree; // the tree written compactly, for successful reads
};
// GoogleTest finds this overload by the argument's type and names a failing case by its escaped
// text; without it the raw bytes of the struct would be printed.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text);
}

// The cases run as the suite Cases/JsonReader. The plain TEST(JsonReader, ...) tests below use
// another fixture class, which works because they form a suite of their own.
class JsonReader : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonReader, ReadsTextIntoTree) {
    const ReadCase& c = GetParam();
    const auto tree = ParseText(c.text);
    EXPECT_EQ(tree.code, c.code) << c.text;
    if (c.code == 0) {
        EXPECT_EQ(Compact(tree.root.get()), c.tree) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReader,
    ::testing::Values(
        ReadCase{R"({"a":[1,2],"b":"x"})", 0, R"({"a":[1,2],"b":"x"})"},
        ReadCase{" \r\n\t{ \"a\" :\t1 } ", 0, R"({"a":1})"}, ReadCase{R"({"a":1,})", 0, R"({"a":1})"},
        ReadCase{"[1,2,]", 0, "[1,2]"}, ReadCase{"[]", 0, "[]"}, ReadCase{"{}", 0, "{}"},
        ReadCase{"[ ]", 0, "[]"}, ReadCase{"[\t1]", 0, "[1]"}, ReadCase{"abc", 0, "abc"},
        ReadCase{"null", 0, "null"}, ReadCase{"[null,nul]", 0, "[null,nul]"}, ReadCase{"5", 0, "5"},
        ReadCase{"-1.5e3", 0, "-1.5e3"}, ReadCase{"[1]xyz", 0, "[1]"}, ReadCase{"1\"", 0, "1"},
        ReadCase{R"({"a":1,"a":2})", 0, R"({"a":1,"a":2})"},
        ReadCase{R"(["\"\\\/\b\f\n\r\t"])", 0, R"(["\"\\\/\b\f\n\r\t"])"},
        ReadCase{R"(["\u001f\u0000"])", 0, R"(["\u001F\u0000"])"},
        ReadCase{"[\"\x80\xff\"]", 0, "[\"\x80\xff\"]"},
        // refused
        ReadCase{"[,1]", codes::media_error, ""}, ReadCase{"[1,,2]", codes::media_error, ""},
        ReadCase{"[1 2]", codes::media_error, ""}, ReadCase{"{1:2}", codes::media_error, ""},
        ReadCase{R"({"a":1 "b":2})", codes::media_error, ""},
        ReadCase{R"({"a":1,,})", codes::media_error, ""}, ReadCase{":", codes::media_error, ""},
        ReadCase{"=", codes::media_error, ""}, ReadCase{">", codes::media_error, ""},
        ReadCase{"]", codes::media_error, ""}, ReadCase{"}", codes::media_error, ""},
        ReadCase{",", codes::media_error, ""}, ReadCase{R"({"a" 1})", codes::not_found, ""},
        ReadCase{R"({"a"=1})", codes::not_found, ""}, ReadCase{R"("\x")", codes::media_error, ""},
        ReadCase{"\"\\", codes::media_error, ""}, ReadCase{"\"a\tb\"", codes::media_error, ""},
        ReadCase{"\"a\nb\"", codes::media_error, ""}, ReadCase{"\"abc", codes::media_error, ""},
        ReadCase{"ab\x01", codes::media_error, ""}, ReadCase{"\x02", codes::media_error, ""},
        ReadCase{R"("\u12")", codes::unexpected, ""}, ReadCase{R"("\u12x4")", codes::unexpected, ""},
        ReadCase{R"("\u")", codes::unexpected, ""}, ReadCase{"", codes::invalid_state, ""},
        ReadCase{" \n ", codes::invalid_state, ""}, ReadCase{"[", codes::invalid_state, ""},
        ReadCase{"[1", codes::invalid_state, ""}, ReadCase{"{", codes::invalid_state, ""},
        ReadCase{R"({"a")", codes::invalid_state, ""}, ReadCase{R"({"a":)", codes::invalid_state, ""},
        ReadCase{R"({"a":1,)", codes::invalid_state, ""}));

TEST(JsonReader, DecodesUnicodeEscapesToUtf8) {
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {R"("a\u0041b")", "aAb"},
        {R"("\u00e9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xED\xA0\xBD\xED\xB8\x80"}, // each surrogate on its own
        {R"("\u0000")", std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        const auto tree = ParseText(c.text);
        ASSERT_EQ(tree.code, 0) << c.text;
        const auto& text = tree.root->AsValue()->Text();
        // Data and size are taken together because the text may hold a zero byte, at which a C
        // string would end.
        EXPECT_EQ(std::string(text.data(), text.size()), c.bytes) << c.text;
        EXPECT_TRUE(tree.root->AsValue()->Quoted());
    }
}

// The tokens 12 and "12" hold the same text and differ in Quoted() alone, which is what lets the
// writer give the quotes back.
TEST(JsonReader, BareTokensAreUnquotedValues) {
    const auto tree = ParseText("[true,12,\"12\"]");
    ASSERT_EQ(tree.code, 0);
    std::vector<bool> quoted;
    string_t name;
    std::string_view n;
    json::Node** slot = nullptr;
    for (std::uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(tree.root->NthChild(i, json::ChildKind::values, name, &n, &slot), 0);
        quoted.push_back((*slot)->AsValue()->Quoted());
    }
    EXPECT_EQ(quoted, (std::vector<bool>{false, false, true}));
}

// Puts the value 1 inside the given number of containers: Nested(2, '{', '}', "\"a\":") gives
// {"a":{"a":1}}.
std::string Nested(int levels, char open, char close, const char* member = "") {
    std::string text;
    for (int i = 0; i < levels; ++i)
        (text += open) += member;
    text += "1";
    text.append(static_cast<std::size_t>(levels), close);
    return text;
}

// Level 1499 gives depth 2 * 1499 + 1 = 2999, and level 1500 gives 3001, which is above 3000. The
// long run of open brackets would end in invalid_state if it were read to its end, as "[" alone
// does, so media_error shows that the limit stopped it first.
TEST(JsonReader, StopsAboveDepth3000) {
    // A value at nesting level n has depth 2n + 1: level 1499 is the deepest accepted.
    EXPECT_EQ(ParseText(Nested(1499, '[', ']')).code, 0);
    EXPECT_EQ(ParseText(Nested(1500, '[', ']')).code, codes::media_error);
    EXPECT_EQ(ParseText(Nested(1499, '{', '}', "\"a\":")).code, 0);
    EXPECT_EQ(ParseText(Nested(1500, '{', '}', "\"a\":")).code, codes::media_error);
    // Far deeper input is refused the same way, without running out of stack.
    EXPECT_EQ(ParseText(std::string(200000, '[')).code, codes::media_error);
}

TEST(JsonReader, KeepsWhatWasBuiltBeforeAnError) {
    const auto tree = ParseText(R"({"a":1,"b":[2,)");
    EXPECT_EQ(tree.code, codes::invalid_state);
    ASSERT_TRUE(tree.root && tree.root->AsObject());
    // "b" counts although its array was cut off: a child is attached to its parent before it has
    // been read completely.
    EXPECT_EQ(tree.root->AsObject()->Count(), 2u);
}

// A stream over a text that hands out at most `chunk` bytes per read and can fail after some reads.
class TextStream : public IIO {
public:
    TextStream(std::string text, std::uint32_t chunk)
        : m_text(std::move(text))
        , m_chunk(chunk) {}

    // The stream lives on the test's stack, so references are not counted and Release deletes
    // nothing.
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    ResultCode QueryInterface(iid_t, void**) override { return codes::interface_not_supported; }
    ResultCode Read(void* buffer, std::uint32_t count, std::uint32_t* read) override {
        ++reads;
        // With fail_after at 1 the first read succeeds and the second one fails; a negative value
        // turns this off.
        if (fail_after >= 0 && reads > fail_after)
            return codes::access_denied;
        // The smallest of the request, the chunk and the rest of the text. Once the text is used
        // up this is 0, and the read succeeds with no bytes, which tells the reader that the input
        // has ended.
        const std::size_t n = std::min<std::size_t>({count, m_chunk, m_text.size() - m_at});
        std::memcpy(buffer, m_text.data() + m_at, n);
        m_at += n;
        *read = static_cast<std::uint32_t>(n);
        largest_request = std::max(largest_request, count);
        return 0;
    }
    ResultCode Write(const void*, std::uint32_t, std::uint32_t*) override { return codes::not_supported; }
    ResultCode Seek(std::uint32_t, std::int64_t, std::uint64_t*) override { return codes::not_supported; }
    ResultCode GetPosition(std::uint64_t*) override { return codes::not_supported; }
    ResultCode GetSize(std::uint64_t*) override { return codes::not_supported; }
    ResultCode SetSize(std::uint64_t) override { return codes::not_supported; }
    ResultCode Flush() override { return 0; }

    int reads = 0;
    int fail_after = -1;
    std::uint32_t largest_request = 0;

private:
    std::string m_text;
    std::uint32_t m_chunk;
    std::size_t m_at = 0;
};

// The text has 2006 characters, so it takes several blocks, and a chunk of 1 or 7 splits the long
// string at many places. A chunk of 4096 has no effect beyond 512, because the stream gives no
// more than it was asked for.
TEST(JsonReader, ReadsStreamsInBlocksOf512Bytes) {
    std::string text = "[\"";
    text.append(2000, 'x');
    text += "\",1]";
    for (const std::uint32_t chunk : {1u, 7u, 512u, 4096u}) {
        TextStream stream(text, chunk);
        json::StreamInput input(&stream);
        json::Node* root = nullptr;
        EXPECT_EQ(json::ParseValue(input, &root, 0), 0) << chunk;
        // ParseValue leaves the tree to its caller, who has to delete it.
        std::unique_ptr<json::Node> owner(root);
        EXPECT_EQ(Compact(root), text) << chunk;
        EXPECT_EQ(stream.largest_request, 512u);
    }
}

// The first read returns the bracket and 511 of the 600 spaces, so the value can only come from
// the second read, which fails. The stream's own code must come out, not the invalid_state of an
// input that ended early.
TEST(JsonReader, ReturnsTheCodeOfAFailingStreamRead) {
    TextStream stream("[" + std::string(600, ' ') + "1]", 512);
    stream.fail_after = 1;
    json::StreamInput input(&stream);
    json::Node* root = nullptr;
    EXPECT_EQ(json::ParseValue(input, &root, 0), codes::access_denied);
    // After a failure root is either null or a partly built tree, and delete takes both.
    delete root;
}

struct WriteCase {
    std::string text;
    std::int32_t first;
    std::int32_t second;
    bool arrow;
    std::string written;
};
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " " << c.first << "/" << c.second;
}

class JsonWriter : public ::testing::TestWithParam<WriteCase> {};

TEST_P(JsonWriter, WritesTheLayoutOfTheOptions) {
    const WriteCase& c = GetParam();
    const auto tree = ParseText(c.text);
    ASSERT_EQ(tree.code, 0) << c.text;
    // Starts as an error so that the 0 checked below must have come from the writer.
    ResultCode code = -1;
    EXPECT_EQ(WriteText(tree.root.get(), c.first, c.second, c.arrow, &code), c.written) << c.text;
    EXPECT_EQ(code, 0);
}

// With 4 and 2, a member is indented by 2, the elements of its array by 2 + 4 + 2 = 8 and the
// closing bracket by 2 + 4 = 6; an array directly inside an array adds just 2 a level. With -1 and
// -1 there are no blanks or line breaks at all. A slash is written as \/, and hex digits come out
// in upper case.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonWriter,
    ::testing::Values(WriteCase{R"({"a":[1,2],"b":"x"})", 4, 2, false,
                                "{\n  \"a\": [\n        1,\n        2\n      ],\n  \"b\": \"x\"\n}"},
                      WriteCase{R"({"a":[1,2],"b":"x"})", -1, -1, false, R"({"a":[1,2],"b":"x"})"},
                      WriteCase{R"({"a":[1,2],"b":{"c":1}})", 4, 2, false,
                                "{\n  \"a\": [\n        1,\n        2\n      ],\n  \"b\": \n      {\n        "
                                "\"c\": 1\n      }\n}"},
                      WriteCase{"[[1],{\"a\":null}]", 4, 2, false,
                                "[\n  [\n    1\n  ],\n  {\n    \"a\": null\n  }\n]"},
                      WriteCase{R"({"a":1,"b":2})", 4, 2, true, "{\n  \"a\" => 1,\n  \"b\" => 2\n}"},
                      WriteCase{R"({"a":1,"b":2})", -1, -1, true, R"({"a"=>1,"b"=>2})"},
                      WriteCase{R"({"a":[1,2]})", -1, 2, false, "{   \"a\": [     1,\n    2 ] }"},
                      WriteCase{R"({"a":[1,2],"b":3})", -1, 0, false, R"({ "a": [ 1, 2 ], "b": 3 })"},
                      WriteCase{R"({"a":[1]})", 0, 0, false, "{\n\"a\": [\n1\n]\n}"},
                      WriteCase{"{}", 4, 2, false, "{\n\n}"}, WriteCase{"[]", -1, -1, false, "[]"},
                      WriteCase{"[]", -1, 0, false, "[  ]"}, WriteCase{"[null]", 4, 2, false, "[\n  null\n]"},
                      WriteCase{R"({"n\"/":"\u001f\t"})", -1, -1, false, R"({"n\"\/":"\u001F\t"})"},
                      WriteCase{"\"\xC3\xA9\"", 4, 2, false, "\"\xC3\xA9\""},
                      WriteCase{"12", 4, 2, false, "12"}));

// An unquoted value is written as its bare text, so an empty one would leave nothing between the
// brackets.
TEST(JsonWriter, RefusesAnUnquotedEmptyValue) {
    json::ArrayNode array;
    *array.Append() = new json::ValueNode(string_t(), false);
    ResultCode code = 0;
    WriteText(&array, 4, 2, false, &code);
    EXPECT_EQ(code, codes::invalid_state);
}

// A sink that stops taking characters after a number of them.
class FullSink : public json::Sink {
public:
    explicit FullSink(std::uint32_t room)
        : m_room(room) {}
    std::uint32_t Put(char) override { return Take(1); }
    std::uint32_t PutRepeated(char, std::uint32_t n) override { return Take(n); }
    std::uint32_t PutRange(const char* b, const char* e) override {
        return Take(static_cast<std::uint32_t>(e - b));
    }

private:
    // Takes a run whole or not at all. With 5 characters of room, a run of 8 returns 0 and leaves
    // the room at 5, so a shorter run may still fit afterwards, but m_ok stays false and keeps the
    // loss on record.
    std::uint32_t Take(std::uint32_t n) {
        if (n > m_room) {
            m_ok = false;
            return 0;
        }
        m_room -= n;
        return n;
    }
    std::uint32_t m_room;
};

TEST(JsonWriter, ASinkThatLosesCharactersGivesOutOfMemory) {
    const auto tree = ParseText(R"({"a":[1,2],"b":"x"})");
    // Even the compact form of this document has 19 characters, so none of these rooms can hold it
    // whatever the layout.
    for (const std::uint32_t room : {0u, 5u, 15u}) {
        FullSink sink(room);
        EXPECT_EQ(json::WriteDocument(*tree.root, sink, json::WriteOptions{}), codes::out_of_memory) << room;
    }
    FullSink roomy(1000);
    EXPECT_EQ(json::WriteDocument(*tree.root, roomy, json::WriteOptions{}), 0);
}

TEST(JsonWriter, WidensIntoUtf16ThroughTheLocale) {
    const auto tree = ParseText(R"({"a":["x",1]})");
    wstring_t out;
    json::WideStringSink sink(out);
    json::WriteOptions compact;
    // Turns off line breaks and blanks, so the text can be compared as one line.
    compact.first = compact.second = -1;
    EXPECT_EQ(json::WriteDocument(*tree.root, sink, compact), 0);
    EXPECT_EQ(std::u16string(out.data(), out.size()), u"{\"a\":[\"x\",1]}");
}

} // namespace
