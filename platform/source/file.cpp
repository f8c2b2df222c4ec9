#include "platform/file.h"

#include "platform/errors.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Runs a system call again while it is interrupted by a signal.
template <class Call>
auto retry(Call call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

// Moves count bytes by calling step() (a read or a write of what is left after done) until all are
// moved or a step moves none.
template <class Step>
std::uint32_t transfer(std::uint32_t count, std::uint32_t& done, Step step) {
    done = 0;
    while (done < count) {
        const ssize_t n = retry(step);
        if (n < 0)
            return last_error();
        if (n == 0)
            break;
        done += static_cast<std::uint32_t>(n);
    }
    return error_success;
}

} // namespace

std::uint32_t file_open(const char* path, std::uint32_t access, file_handle& out) {
    // Decision: the Windows share bits have no POSIX counterpart (advisory locks would not stop other
    // programs); they are ignored, which is the behaviour of every share mode the callers ask for.
    const bool reads = (access & (file_access_read | file_access_execute)) != 0;
    const bool writes = (access & file_access_write) != 0;
    const int mode = writes ? (reads ? O_RDWR : O_WRONLY) : O_RDONLY;
    const int fd = retry([&] { return ::open(path, mode | O_CLOEXEC); });
    if (fd == -1)
        return last_error();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const std::uint32_t error = S_ISDIR(info.st_mode) ? error_access_denied : last_error();
        ::close(fd);
        return error;
    }
    out = fd;
    return error_success;
}

std::uint32_t file_close(file_handle file) {
    if (file == invalid_file)
        return error_success;
    // close is not retried on EINTR: on Linux the descriptor is gone whatever close answers.
    return ::close(file) == 0 ? error_success : last_error();
}

// Reads and writes move the whole count unless the file ends (or, for a write, fills up): POSIX may
// stop early after a signal or above 2 GiB, where the Windows calls do not.
std::uint32_t file_read(file_handle file, void* buffer, std::uint32_t count, std::uint32_t& done) {
    return transfer(count, done,
                    [&] { return ::read(file, static_cast<char*>(buffer) + done, count - done); });
}

std::uint32_t file_write(file_handle file, const void* buffer, std::uint32_t count, std::uint32_t& done) {
    return transfer(count, done,
                    [&] { return ::write(file, static_cast<const char*>(buffer) + done, count - done); });
}

std::uint32_t file_seek(file_handle file, std::int64_t offset, std::uint32_t origin,
                        std::uint64_t& position) {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin > 2)
        return error_invalid_parameter;
    const off_t at = ::lseek(file, static_cast<off_t>(offset), whence[origin]);
    if (at == -1)
        return last_error();
    position = static_cast<std::uint64_t>(at);
    return error_success;
}

std::uint32_t file_size(file_handle file, std::uint64_t& size) {
    struct stat info {};
    if (::fstat(file, &info) != 0)
        return last_error();
    size = static_cast<std::uint64_t>(info.st_size);
    return error_success;
}

std::uint32_t file_set_size(file_handle file, std::uint64_t size) {
    if (size > static_cast<std::uint64_t>(LLONG_MAX))
        return error_invalid_parameter;
    return retry([&] { return ::ftruncate(file, static_cast<off_t>(size)); }) == 0 ? error_success
                                                                                   : last_error();
}

std::uint32_t file_flush(file_handle file) {
    return retry([&] { return ::fsync(file); }) == 0 ? error_success : last_error();
}

} // namespace platform
