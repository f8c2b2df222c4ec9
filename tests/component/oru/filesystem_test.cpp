/*
 * Checks the path functions, first on text alone and then against the real file system. Joining,
 * finding the file name and normalising are driven by tables. The tests for the current folder and
 * for creating folders work in a temporary folder that is removed at the end. One of them changes
 * the folder of the whole process and has to change it back.
 */
#include "system/filesystem.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = oru::filesystem;

// Goes through ToSystemPath, which keeps backslashes as they are; the tables below rely on that.
std::string Narrow(const oru::wstring_t& text) {
    const oru::string_t utf8 = fs::ToSystemPath(text);
    return std::string(utf8.data(), utf8.size());
}

oru::wstring_t Wide(const std::string& text) {
    const std::u16string wide(text.begin(), text.end());
    return oru::wstring_t(wide.c_str());
}

// A fresh folder for one test, removed with its content at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = ::testing::TempDir() + "oru_fs_XXXXXX";
        // mkdtemp returns a pointer into pattern, so the name is copied before that string goes
        // away.
        path = mkdtemp(pattern.data());
    }
    // The forced removal also copes with a folder the test has already deleted itself.
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

bool IsFolder(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(AppendPath, InsertsOneSeparatorWhenNeeded) {
    struct Case {
        const char* base;
        const char* component;
        const char* expected;
    };
    // An empty base gets no separator, which would turn a relative path into an absolute one, and
    // an empty component adds none either. The separator added is a forward slash.
    const Case cases[] = {
        {"D:\\dir\\", "x", "D:\\dir\\x"}, {"/opt/dir", "x", "/opt/dir/x"}, {"", "x", "x"},
        {"D:\\dir", "", "D:\\dir"},       {"/opt/", "a/b", "/opt/a/b"},
    };
    for (const Case& c : cases) {
        oru::wstring_t base = Wide(c.base);
        fs::AppendPath(base, Wide(c.component));
        EXPECT_EQ(Narrow(base), c.expected) << c.base << " + " << c.component;
        // The call above changed its base, so the pointer form gets a fresh one.
        oru::wstring_t text_base = Wide(c.base);
        fs::AppendPath(text_base, Wide(c.component).c_str());
        EXPECT_EQ(Narrow(text_base), c.expected);
    }
}

TEST(FileNamePos, FollowsTheLastSeparatorOrDrive) {
    struct Case {
        const char* path;
        std::size_t position;
    };
    // The position is that of the first character after the last slash, backslash or drive colon.
    // "/" gives 1, which is the end of the text and so an empty name.
    const Case cases[] = {
        {"/opt/dir/file.so", 9}, {"dir\\file", 4}, {"D:file", 2}, {"file", 0}, {"", 0}, {"/", 1}};
    for (const Case& c : cases) {
        const oru::wstring_t path = Wide(c.path);
        EXPECT_EQ(static_cast<std::size_t>(fs::FileNamePos(path.begin(), path.end()) - path.begin()),
                  c.position)
            << c.path;
    }
}

TEST(NormalizePath, RewritesSegments) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // A ".." removes the segment before it if there is one. At the root it is dropped, and in a
    // relative path it stays: in "a/b/../../.." two of them cancel b and a, and the third is left.
    // A leading "./" is kept.
    const Case cases[] = {
        {"/a/./b/../c", "/a/c"},     {"D:\\a\\.\\b\\..\\c", "D:/a/c"},
        {"//a//b/", "/a/b"},         {"/../a", "/a"},
        {"../../a/b/..", "../../a"}, {"./a/../b", "./b"},
        {"a/b/../../..", ".."},      {"a\\b", "a/b"},
    };
    for (const Case& c : cases) {
        oru::wstring_t path = Wide(c.path);
        fs::NormalizePath(path);
        EXPECT_EQ(Narrow(path), c.expected) << c.path;
    }
}

TEST(ToLongPath, IsTheAbsoluteNormalisedPath) {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    struct Case {
        const char* path;
        std::string expected;
    };
    const Case cases[] = {
        {"/opt/a/../b", "/opt/b"},
        {"\\\\server\\share\\x", "/server/share/x"},
        {"sub/./x", std::string(cwd) + "/sub/x"},
        {"D:/a/../b", std::string(cwd) + "/D:/b"}, // a drive letter is only text here
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that the result replaces the old text.
        oru::wstring_t out = Wide("untouched");
        EXPECT_EQ(fs::ToLongPath(Wide(c.path), out), 0) << c.path;
        EXPECT_EQ(Narrow(out), c.expected);
    }
}

TEST(GetCurrentDirectory, GivesTheProcessFolderAndFailsLoudly) {
    TempFolder folder;
    // Kept to restore the process's folder at the end, since the temporary one is deleted while it
    // is current.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    oru::wstring_t out;
    fs::GetCurrentDirectory(out);
    char real[4096];
    // The temporary folder may lie behind a link, and the system reports the resolved path, so the
    // expected text is resolved too.
    EXPECT_EQ(Narrow(out), std::string(realpath(folder.path.c_str(), real)));

    // A current folder that is gone: an exception, never an empty success.
    ASSERT_EQ(rmdir(folder.path.c_str()), 0);
    // Must keep this text: the output is not touched when the call throws.
    oru::wstring_t kept = Wide("kept");
    try {
        fs::GetCurrentDirectory(kept);
        ADD_FAILURE() << "no exception";
    } catch (const oru::ResultCodeException& e) {
        EXPECT_EQ(e.Code(), oru::codes::file_not_found);
        EXPECT_STREQ(e.File(), "oru/system/file/detail/filesystem_impl");
        EXPECT_EQ(e.Line(), 219);
    }
    EXPECT_EQ(Narrow(kept), "kept");
    oru::wstring_t long_path = Wide("kept");
    // A relative path needs the current folder, so this fails as well, but reports it by its
    // result code instead of an exception.
    EXPECT_TRUE(oru::Failed(fs::ToLongPath(Wide("relative"), long_path)));
    EXPECT_EQ(Narrow(long_path), "kept");
    ASSERT_EQ(chdir(saved), 0);
}

TEST(CreateDirectories, CreatesEveryMissingFolder) {
    TempFolder folder;
    EXPECT_EQ(fs::CreateDirectories(Wide(folder.path + "/a//b\\c/")), 0);
    EXPECT_TRUE(IsFolder(folder.path + "/a/b\\c")); // '\' is a separator when read, a plain byte to the OS
    EXPECT_EQ(fs::CreateDirectories(Wide(folder.path + "/x/y/z")), 0);
    EXPECT_TRUE(IsFolder(folder.path + "/x/y/z"));
    EXPECT_EQ(fs::CreateDirectories(Wide(folder.path + "/x/y/z")), 0); // all there already
}

TEST(CreateDirectories, RefusesPathsThroughAFileOrWithoutAnExistingPart) {
    TempFolder folder;
    std::ofstream(folder.path + "/file") << "x";
    // A file in the path gives the same code in the middle as at the end.
    EXPECT_EQ(fs::CreateDirectories(Wide(folder.path + "/file/a/b")), oru::codes::invalid_path_name);
    EXPECT_EQ(fs::CreateDirectories(Wide(folder.path + "/file")), oru::codes::invalid_path_name);
    // No part of this relative path exists, so there is nothing to start creating from.
    EXPECT_EQ(fs::CreateDirectories(Wide("no_such_relative_folder/a")), oru::codes::path_not_found);
    // The link leads to a file, so it must be refused just as the file itself is.
    ASSERT_EQ(symlink((folder.path + "/file").c_str(), (folder.path + "/link").c_str()), 0);
    EXPECT_EQ(fs::CreateDirectories(Wide(folder.path + "/link/a")), oru::codes::invalid_path_name);
}

} // namespace
