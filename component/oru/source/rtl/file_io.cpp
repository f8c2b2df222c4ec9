/*
 * Implements a file stream over the platform's file functions; the methods pass the call on and
 * turn the platform's error number into a result code. The object owns one file handle, which is
 * closed when another file is opened and when the object is destroyed. CreateFileIO hands out a
 * stream only after its file was opened.
 */
#include "rtl/file_io.h"

#include "rtl/text_conversion.h"

#include <string>

namespace oru {

namespace detail {

namespace {

// Error 0 is mapped to no_error here, so ResultFromWin32Error is called only for real errors.
ResultCode FromPlatform(std::uint32_t error) {
    return error == 0 ? codes::no_error : ResultFromWin32Error(error);
}

} // namespace

FileIO::~FileIO() {
    platform::file_close(m_file);
}

ResultCode FileIO::Open(const char16_t* path, std::uint32_t flags) noexcept {
    if (!path)
        return codes::invalid_argument;
    // The old file is closed before the new one is tried, so a failed open does not bring it back.
    // Resetting the handle keeps the destructor from closing the old one a second time. A null
    // path returns earlier and leaves the old file open.
    platform::file_close(m_file);
    m_file = platform::invalid_file;
    try {
        const std::size_t length = std::char_traits<char16_t>::length(path);
        string_t utf8;
        AppendUtf8(utf8, path, length);
        // Turns "data\a.txt" into "data/a.txt". Working on bytes is correct, since in UTF-8 a
        // backslash byte is never part of a longer character.
        for (char& c : utf8)
            if (c == '\\')
                c = '/';
        // Only the three access bits are passed on; other flags are dropped without an error.
        return FromPlatform(
            platform::file_open(utf8.c_str(), flags & (io_read | io_write | io_execute), m_file));
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode FileIO::Read(void* buffer, std::uint32_t count, std::uint32_t* read) noexcept {
    std::uint32_t done = 0;
    const ResultCode code = FromPlatform(platform::file_read(m_file, buffer, count, done));
    // The count is stored on failure too, so a caller can see how much was read before the error.
    // It is 0 when the platform reports nothing.
    if (read)
        *read = done;
    return code;
}

ResultCode FileIO::Write(const void* buffer, std::uint32_t count, std::uint32_t* written) noexcept {
    std::uint32_t done = 0;
    const ResultCode code = FromPlatform(platform::file_write(m_file, buffer, count, done));
    if (written)
        *written = done;
    return code;
}

ResultCode FileIO::Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept {
    // The origin is unsigned, so this one comparison covers the whole range.
    if (origin > seek_end)
        return codes::invalid_argument;
    std::uint64_t at = 0;
    const ResultCode code = FromPlatform(platform::file_seek(m_file, offset, origin, at));
    // On failure the caller's position keeps its old value, unlike the counts of Read and Write.
    if (!Failed(code) && position)
        *position = at;
    return code;
}

ResultCode FileIO::GetPosition(std::uint64_t* position) noexcept {
    if (!position)
        return codes::invalid_argument;
    // Moving by 0 from the current place changes nothing and yields the position.
    return FromPlatform(platform::file_seek(m_file, 0, seek_current, *position));
}

ResultCode FileIO::GetSize(std::uint64_t* size) noexcept {
    if (!size)
        return codes::invalid_argument;
    return FromPlatform(platform::file_size(m_file, *size));
}

// ftruncate sets the end of the file without moving its position, which is what both ways of the
// Windows design achieve.
ResultCode FileIO::SetSize(std::uint64_t size) noexcept {
    return FromPlatform(platform::file_set_size(m_file, size));
}

ResultCode FileIO::Flush() noexcept {
    return FromPlatform(platform::file_flush(m_file));
}

} // namespace detail

ResultCode CreateFileIO(const char16_t* path, std::uint32_t flags, IIO** out) noexcept {
    if (!out)
        return codes::invalid_argument;
    Object<detail::FileIO>* stream = nullptr;
    if (const ResultCode code = Object<detail::FileIO>::Create(nullptr, &stream); Failed(code))
        return code;
    if (const ResultCode code = stream->Open(path, flags); Failed(code)) {
        // Gives back the reference obtained from Create, since the caller gets no stream. On every
        // failure *out is left unwritten.
        stream->Release();
        return code;
    }
    *out = stream;
    return codes::no_error;
}

} // namespace oru
