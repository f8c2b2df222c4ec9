// The path rules of update indexes: what a path an index lists (or a filter names as its index) may
// look like. A path that breaks them refuses the whole index.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace updater_engine {

// The hidden folder in a destination where a run stages its files when the temporary folder is on
// another file system; no index may list anything under it.
constexpr std::string_view staging_folder_name = ".replivo-staging";

// The longest names a destination's file system is sure to hold: a segment of 255 bytes, a path of
// 4096 bytes.
constexpr std::size_t max_segment_size = 255;
constexpr std::size_t max_path_size = 4096;

// A relative path of segments separated by "/": refused are an empty path, a leading "/" (absolute),
// a drive prefix ("C:"), an empty segment ("a//b", a trailing "/"), the segments "." and "..", "\",
// NUL, control characters (below 0x20 and 0x7F), bytes that are not UTF-8, a first segment equal to
// the staging folder's name, a segment over 255 bytes and a path over 4096 bytes.
bool IsSafeRelativePath(std::string_view path);

// The segments of a safe path.
std::vector<std::string_view> PathSegments(std::string_view path);

// The last segment.
std::string_view FileNameOf(std::string_view path);

} // namespace updater_engine
