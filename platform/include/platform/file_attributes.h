// File attributes, folders and the current folder: the stand-ins for GetFileAttributesW,
// CreateDirectoryW and GetCurrentDirectoryW, over lstat/stat, mkdir and getcwd.
//
// Every call answers 0 or a Win32-style error number (platform/errors.h).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Attribute bits.
constexpr std::uint32_t file_attribute_directory = 0x10;
constexpr std::uint32_t file_attribute_normal = 0x80;
// A symbolic link (the stand-in for a reparse point); it has the directory bit too when it leads
// to a folder.
constexpr std::uint32_t file_attribute_reparse_point = 0x400;

// The attributes of `path` (UTF-8); a missing path gives error_file_not_found, a path through a
// file error_path_not_found.
std::uint32_t file_attributes(const char* path, std::uint32_t& out);

// Creates one folder (mode 0777 less the umask); an existing one gives error_already_exists.
std::uint32_t directory_create(const char* path);

// The process's current folder (UTF-8), whatever its length.
std::uint32_t current_directory(std::string& out);

} // namespace platform
