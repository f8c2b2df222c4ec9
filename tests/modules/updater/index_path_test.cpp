// The path rules of update indexes.
#include "index_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A path of `size` bytes whose segments are 200 bytes long (the last one shorter).
std::string PathOfSize(std::size_t size) {
    std::string path;
    while (path.size() < size)
        path += (path.size() % 201 == 200) ? '/' : 'a';
    return path;
}

struct PathCase {
    std::string path;
    bool safe;
};

TEST(IndexPath, RefusesEveryPathThatCouldLeaveTheDestination) {
    const PathCase cases[] = {
        {"a.bin", true},
        {"bases/x/a.bin", true},
        {".hidden/a", true},
        {"a..b", true},
        {"\xD0\xB1\xD0\xB0\xD0\xB7\xD1\x8B/a", true}, // UTF-8 letters
        {"", false},
        {"/etc/passwd", false},
        {"C:/x", false},
        {"c:x", false},
        {"..", false},
        {"a/../b", false},
        {"a/./b", false},
        {".", false},
        {"a//b", false},
        {"a/", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"a\tb", false},
        {"a\x7F", false},
        {"a\xFF", false},     // not UTF-8
        {"a\xC0\xAF", false}, // an overlong "/"
        {".replivo-staging/a", false},
        {std::string(255, 'a') + "/" + std::string(255, 'b'), true},
        {std::string(256, 'a'), false},
        {"x/" + std::string(256, 'a'), false},
        {PathOfSize(4096), true},
        {PathOfSize(4097), false},
        {"x/.replivo-staging/a", true}, // only the destination's own staging folder is reserved
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(updater_engine::IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(IndexPath, SplitsSegmentsAndNamesTheFile) {
    const auto segments = updater_engine::PathSegments("a/b/c.bin");
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[1], "b");
    EXPECT_EQ(updater_engine::FileNameOf("a/b/c.bin"), "c.bin");
    EXPECT_EQ(updater_engine::FileNameOf("c.bin"), "c.bin");
}

} // namespace
