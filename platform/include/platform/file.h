// Files: the stand-ins for CreateFileW (existing files only), ReadFile, WriteFile, SetFilePointerEx,
// GetFileSizeEx, SetEndOfFile, FlushFileBuffers and CloseHandle, over POSIX.
//
// Every call answers 0 or a Win32-style error number (platform/errors.h). Calls interrupted by a
// signal are retried. Descriptors are opened close-on-exec.
#pragma once

#include <cstdint>

namespace platform {

// A descriptor, or invalid_file.
using file_handle = int;
constexpr file_handle invalid_file = -1;

// Access bits of file_open.
constexpr std::uint32_t file_access_read = 1;
constexpr std::uint32_t file_access_write = 2;
constexpr std::uint32_t file_access_execute = 4;

// Opens an existing file (a UTF-8 path). Read and execute access open it for reading, write access
// for writing; both for both. A folder is refused with error_access_denied.
std::uint32_t file_open(const char* path, std::uint32_t access, file_handle& out);
// Closes the descriptor; invalid_file does nothing.
std::uint32_t file_close(file_handle file);

// Reads or writes `count` bytes, fewer only at the end of the file; `done` is the count moved (0 at
// the end of a read).
std::uint32_t file_read(file_handle file, void* buffer, std::uint32_t count, std::uint32_t& done);
std::uint32_t file_write(file_handle file, const void* buffer, std::uint32_t count, std::uint32_t& done);

// Moves the position by `offset` from origin 0 (start), 1 (current) or 2 (end); another origin or a
// position before the start fails with error_invalid_parameter.
std::uint32_t file_seek(file_handle file, std::int64_t offset, std::uint32_t origin, std::uint64_t& position);
std::uint32_t file_size(file_handle file, std::uint64_t& size);
// Cuts or extends the file to `size` bytes; the position is not moved.
std::uint32_t file_set_size(file_handle file, std::uint64_t size);
std::uint32_t file_flush(file_handle file);

} // namespace platform
