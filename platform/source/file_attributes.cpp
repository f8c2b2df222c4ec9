/*
 * Answers questions about paths through POSIX calls. A failed system call is turned into an error
 * number by last_error, which reads errno, so no other call may come between the two.
 */
#include "platform/file_attributes.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::uint32_t file_attributes(const char* path, std::uint32_t& out) {
    out = 0;
    if (!path || !*path)
        return error_invalid_parameter;
    struct stat info {};
    if (::lstat(path, &info) != 0)
        return last_error();
    std::uint32_t attributes = 0;
    if (S_ISLNK(info.st_mode)) {
        attributes |= file_attribute_reparse_point;
        struct stat target {};
        // lstat described the link itself, while stat follows it. A link to a folder gets both
        // bits; a dangling link keeps the reparse bit alone and is still a success.
        if (::stat(path, &target) == 0 && S_ISDIR(target.st_mode))
            attributes |= file_attribute_directory;
    } else if (S_ISDIR(info.st_mode)) {
        attributes |= file_attribute_directory;
    }
    out = attributes ? attributes : file_attribute_normal;
    return error_success;
}

std::uint32_t directory_create(const char* path) {
    if (!path || !*path)
        return error_invalid_parameter;
    return ::mkdir(path, 0777) == 0 ? error_success : last_error();
}

std::uint32_t current_directory(std::string& out) {
    // glibc sizes the buffer itself when none is given.
    char* text = ::getcwd(nullptr, 0);
    if (!text)
        return last_error();
    try {
        // The copy may throw, and the buffer from getcwd is owned here, so both ways out free it.
        out = text;
    } catch (...) {
        std::free(text);
        return error_not_enough_memory;
    }
    std::free(text);
    return error_success;
}

} // namespace platform
