// The framework's stream over a file: oru::CreateFileIO opens an existing file as an oru::IIO.
#pragma once

#include "rtl/io.h"
#include "rtl/object_impl.h"

#include "platform/file.h"

#include <cstdint>

namespace oru {

// Open flags: bits 0 to 2 the access, bits 16 to 18 the sharing a Windows file would be opened with.
constexpr std::uint32_t io_read = 1;
constexpr std::uint32_t io_write = 2;
constexpr std::uint32_t io_execute = 4;
constexpr std::uint32_t io_share_read = 0x10000;
constexpr std::uint32_t io_share_write = 0x20000;
constexpr std::uint32_t io_share_delete = 0x40000;

namespace detail {

// A stream over one open file. Sharing bits are accepted and ignored: POSIX files are always shared.
class FileIO : public IIO {
public:
    using interfaces = interface_list<IIO>;

    FileIO() noexcept = default;
    // Closes the file (a failing close is ignored).
    ~FileIO();

    // Opens an existing file (a file held already is closed first). Failures are the result codes of
    // the platform errors: a missing file 0x80010102 "File not found", no access or a folder
    // 0x80000045 "Access denied".
    ResultCode Open(const char16_t* path, std::uint32_t flags) noexcept;

    ResultCode Read(void* buffer, std::uint32_t count, std::uint32_t* read) noexcept override;
    ResultCode Write(const void* buffer, std::uint32_t count, std::uint32_t* written) noexcept override;
    // Origins 0, 1 and 2; any other origin gives 0x80000046 "Invalid argument".
    ResultCode Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept override;
    ResultCode GetPosition(std::uint64_t* position) noexcept override;
    ResultCode GetSize(std::uint64_t* size) noexcept override;
    ResultCode SetSize(std::uint64_t size) noexcept override;
    ResultCode Flush() noexcept override;

private:
    platform::file_handle m_file = platform::invalid_file;
};

} // namespace detail

// Opens the file at `path` (NUL-terminated UTF-16; "\" and "/" both separate folders) with the open
// flags and hands out the stream with one reference; on failure nothing is handed out.
ResultCode CreateFileIO(const char16_t* path, std::uint32_t flags, IIO** out) noexcept;

} // namespace oru
