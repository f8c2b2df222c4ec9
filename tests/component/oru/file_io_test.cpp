/*
 * Runs the file stream against real files in a temporary folder: opening, reading, seeking,
 * writing, resizing and reference counting. The fixture creates a ten-byte file before each test
 * and removes it afterwards, and the positions and sizes in the tests follow from those ten bytes.
 * Results are checked both through the stream and by reading the file again independently.
 */
#include "rtl/file_io.h"
#include "rtl/objptr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace oru;

// Widens byte by byte, which is right only for ASCII paths.
std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

class FileStream : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/oru_file_io_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/data.bin";
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test opens it.
        std::ofstream(path, std::ios::binary) << "0123456789";
    }
    void TearDown() override {
        std::remove(path.c_str());
        // rmdir removes only an empty folder, so the file has to go first.
        rmdir(folder.c_str());
    }
    objptr_t<IIO> Open(std::uint32_t flags, ResultCode expected = 0) {
        IIO* io = nullptr;
        EXPECT_EQ(CreateFileIO(Wide(path).c_str(), flags, &io), expected);
        return objptr_t<IIO>::Attach(io);
    }
    std::string Contents() {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string folder;
    std::string path;
};

TEST_F(FileStream, RefusesWhatItCannotOpenAndHandsOutNothing) {
    // A missing folder gives the same code as a missing file. path_not_found is for a path that
    // goes on through something that is not a folder, as the last case does.
    const struct {
        std::string path;
        ResultCode code;
    } cases[] = {
        {"/tmp/oru_file_io_no_such_folder/x", codes::file_not_found},
        {"missing-file-of-the-file-stream-test", codes::file_not_found},
        {"/tmp", codes::access_denied}, // a folder
        {"/etc/passwd/x", codes::path_not_found},
    };
    for (const auto& c : cases) {
        IIO* io = nullptr;
        EXPECT_EQ(CreateFileIO(Wide(c.path).c_str(), io_read, &io), c.code) << c.path;
        EXPECT_EQ(io, nullptr);
    }
}

TEST_F(FileStream, RefusesAFileWithoutPermission) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    chmod(path.c_str(), 0);
    Open(io_read, codes::access_denied);
}

TEST_F(FileStream, ReadsToTheEndWithTheCallersFlags) {
    // The higher bits differ from run to run, yet reading must behave the same.
    for (const std::uint32_t flags : {0x1u, 0x10001u, 0x50001u}) {
        auto io = Open(flags);
        ASSERT_TRUE(io);
        char buffer[16] = {};
        std::uint32_t read = 0;
        ASSERT_EQ(io->Read(buffer, 4, &read), 0);
        EXPECT_EQ(std::string(buffer, read), "0123");
        ASSERT_EQ(io->Read(buffer, 16, &read), 0);
        EXPECT_EQ(std::string(buffer, read), "456789");
        // The end of the file is a success with a count of 0, not an error.
        ASSERT_EQ(io->Read(buffer, 16, &read), 0);
        EXPECT_EQ(read, 0u);
    }
}

TEST_F(FileStream, AcceptsBackslashesAsSeparators) {
    std::string windows_path = path;
    // The index folder.size() is that of the slash before the file name.
    windows_path[folder.size()] = '\\';
    IIO* io = nullptr;
    ASSERT_EQ(CreateFileIO(Wide(windows_path).c_str(), io_read, &io), 0);
    io->Release();
}

TEST_F(FileStream, SeeksFromEachOrigin) {
    auto io = Open(io_read);
    const struct {
        std::uint32_t origin;
        std::int64_t offset;
        // All cases share one stream, so the second starts from the 3 left by the first and
        // reaches 5. From the end, 10 - 1 gives 9, and 10 + 5 gives 15, since a position behind
        // the end is allowed.
        std::uint64_t position;
    } cases[] = {{seek_begin, 3, 3}, {seek_current, 2, 5}, {seek_end, -1, 9}, {seek_end, 5, 15}};
    for (const auto& c : cases) {
        std::uint64_t at = 0;
        ASSERT_EQ(io->Seek(c.origin, c.offset, &at), 0);
        EXPECT_EQ(at, c.position);
        ASSERT_EQ(io->GetPosition(&at), 0);
        EXPECT_EQ(at, c.position);
    }
    EXPECT_EQ(io->Seek(3, 0, nullptr), codes::invalid_argument);
    EXPECT_TRUE(Failed(io->Seek(seek_begin, -1, nullptr)));
    std::uint64_t size = 0;
    ASSERT_EQ(io->GetSize(&size), 0);
    // Still 10 although a seek went to 15: seeking alone does not grow the file.
    EXPECT_EQ(size, 10u);
}

TEST_F(FileStream, WritesAndSetsTheSizeKeepingThePosition) {
    auto io = Open(io_read | io_write);
    ASSERT_EQ(io->Seek(seek_begin, 8, nullptr), 0);
    std::uint32_t written = 0;
    ASSERT_EQ(io->Write("AB", 2, &written), 0);
    EXPECT_EQ(written, 2u);
    // Contents reads through a second handle, so the bytes written have to leave the stream first.
    EXPECT_EQ(io->Flush(), 0);
    EXPECT_EQ(Contents(), "01234567AB");

    ASSERT_EQ(io->SetSize(4), 0); // the position (10) now lies behind the end
    std::uint64_t at = 0;
    ASSERT_EQ(io->GetPosition(&at), 0);
    EXPECT_EQ(at, 10u);
    // Growing from 4 to 12 adds eight zero bytes; the digits cut off before must not come back.
    ASSERT_EQ(io->SetSize(12), 0);
    ASSERT_EQ(io->GetPosition(&at), 0);
    EXPECT_EQ(at, 10u);
    EXPECT_EQ(Contents(), std::string("0123") + std::string(8, '\0'));
}

TEST_F(FileStream, AStreamOpenedForReadingDoesNotWrite) {
    auto io = Open(io_read);
    // A start value other than 0 shows that the refused write sets the count.
    std::uint32_t written = 9;
    EXPECT_TRUE(Failed(io->Write("x", 1, &written)));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(Contents(), "0123456789");
}

TEST_F(FileStream, AnswersItsInterfacesAndCountsItselfAsLive) {
    // The counter is shared by the whole process, so it is compared with its value at the start
    // and not with 0.
    const std::int32_t live = ObjectModuleAutoLock::Count();
    IIO* io = nullptr;
    ASSERT_EQ(CreateFileIO(Wide(path).c_str(), io_read, &io), 0);
    EXPECT_EQ(ObjectModuleAutoLock::Count(), live + 1);
    void* out = nullptr;
    ASSERT_EQ(io->QueryInterface(10, &out), 0);
    EXPECT_EQ(out, static_cast<void*>(io));
    // Gives back the reference that the successful query added.
    io->Release();
    // Set again to show that a refused query clears the pointer.
    out = io;
    EXPECT_EQ(io->QueryInterface(11, &out), codes::interface_not_supported);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(io->Release(), 0);
    EXPECT_EQ(ObjectModuleAutoLock::Count(), live);
}

} // namespace
