/*
 * Joins, splits and normalizes UTF-16 paths by text alone, and asks the platform about the current
 * folder, file attributes and folder creation. Paths stay UTF-16 inside and are turned into UTF-8
 * just before a platform call. ToLongPath combines the current folder, AppendPath and
 * NormalizePath, while CreateDirectories queries prefixes of the path as given. Those two return
 * result codes; GetCurrentDirectory throws.
 */
#include "system/filesystem.h"

#include "rtl/exception_to_result.h"
#include "rtl/exceptions.h"
#include "rtl/text_conversion.h"

#include "platform/errors.h"
#include "platform/file_attributes.h"

#include <string>
#include <vector>

namespace oru::filesystem {
namespace {

// Where a failed current-folder query is reported from: the framework's fixed source and line.
constexpr const char* current_directory_source = "oru/system/file/detail/filesystem_impl";
constexpr std::int32_t current_directory_line = 219;

// The length test comes first, so an empty range is never read. The character before the colon is
// not checked.
bool HasDrivePrefix(const char16_t* first, const char16_t* last) noexcept {
    return last - first >= 2 && first[1] == u':';
}

// The position of the last separator of [0, end) in `path`, or -1.
std::int64_t LastSeparator(const wstring_t& path, std::uint32_t end) noexcept {
    // Here i is one past the character tested, which lets the unsigned counter stop at 0 without
    // wrapping.
    for (std::uint32_t i = end; i > 0; --i)
        if (IsSeparator(path[i - 1]))
            return i - 1;
    return -1;
}

ResultCode AttributesOf(const wstring_t& path, std::uint32_t& attributes) {
    const string_t system_path = ToSystemPath(path);
    return ResultFromWin32Error(platform::file_attributes(system_path.c_str(), attributes));
}

} // namespace

// Adds a separator just when the base is non-empty and lacks one at its end, so "a" and "a/" both
// give "a/b". An empty base gets none, which keeps a relative component relative. Separators
// leading the component are kept.
void AppendPath(wstring_t& base, const char16_t* component) {
    if (!component || !*component)
        return;
    if (!base.empty() && !IsSeparator(base[base.size() - 1]))
        base.append(separator);
    base.append(component);
}

void AppendPath(wstring_t& base, const wstring_t& component) {
    if (component.empty())
        return;
    if (!base.empty() && !IsSeparator(base[base.size() - 1]))
        base.append(separator);
    base.append(component);
}

// Returns where the last segment starts. With "dir/" that is the end, meaning an empty name;
// without a separator a drive prefix is skipped, so "c:name" gives "name".
const char16_t* FileNamePos(const char16_t* first, const char16_t* last) noexcept {
    for (const char16_t* p = last; p != first; --p)
        if (IsSeparator(p[-1]))
            return p;
    return HasDrivePrefix(first, last) ? first + 2 : first;
}

string_t ToSystemPath(const wstring_t& path) {
    string_t out;
    AppendUtf8(out, path.data(), path.size());
    return out;
}

// The result is built aside and swapped in last, so a failure leaves the caller's string
// unchanged.
void GetCurrentDirectory(wstring_t& out) {
    std::string text;
    const std::uint32_t error = platform::current_directory(text);
    if (error != platform::error_success)
        throw ResultCodeException(current_directory_source, current_directory_line,
                                  ResultFromWin32Error(error));
    wstring_t result;
    const ResultCode rc = FromUtf8(text.data(), text.size(), result);
    if (Failed(rc))
        throw ResultCodeException(current_directory_source, current_directory_line, rc);
    // The system never answers an empty folder; should it, the caller still gets no empty result.
    if (result.empty())
        throw ResultCodeException(current_directory_source, current_directory_line, codes::path_not_found);
    out.swap(result);
}

// Works on the text without looking at the disk, so links are not resolved. "a/./b/../c" becomes
// "a/c", "/../x" becomes "/x" and "../../x" stays. Repeated and trailing separators vanish, and a
// relative path such as "a/.." ends up empty.
void NormalizePath(wstring_t& path) {
    const char16_t* first = path.begin();
    const char16_t* last = path.end();
    wstring_t root;
    const char16_t* rest = first;
    if (first != last && IsSeparator(*first)) {
        root.append(separator);
        rest = first + 1;
    } else if (HasDrivePrefix(first, last) && last - first >= 3 && IsSeparator(first[2])) {
        root.append(first, 2);
        root.append(separator);
        rest = first + 3;
    }
    // "c:x" has no separator after the colon, so it counts as relative and "c:x" is an ordinary
    // segment.
    const bool relative = root.empty();

    // The segments point into the buffer of path, so path must stay unchanged until the result is
    // built.
    std::vector<std::pair<const char16_t*, const char16_t*>> segments;
    std::size_t kept_prefix = 0; // leading "." and ".." of a relative path, never dropped
    for (const char16_t* p = rest; p != last;) {
        const char16_t* end = p;
        while (end != last && !IsSeparator(*end))
            ++end;
        const std::size_t length = static_cast<std::size_t>(end - p);
        const bool dot = length == 1 && p[0] == u'.';
        const bool dotdot = length == 2 && p[0] == u'.' && p[1] == u'.';
        if (length == 0 || (dot && !(relative && segments.empty()))) {
            // empty or "." segment: dropped
        } else if (dot) {
            segments.emplace_back(p, end);
            kept_prefix = 1;
        } else if (dotdot) {
            // A ".." removes the last ordinary segment but never one of the kept prefix. With none
            // left, a relative path keeps the ".." and a rooted one drops it, as nothing lies
            // above the root.
            if (segments.size() > kept_prefix)
                segments.pop_back();
            else if (relative) {
                segments.emplace_back(p, end);
                kept_prefix = segments.size();
            }
        } else {
            segments.emplace_back(p, end);
        }
        // Steps over the separator but not past the end, so the loop's test against last still
        // holds.
        p = end == last ? end : end + 1;
    }

    wstring_t result(root);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append_range(segments[i].first, segments[i].second);
    }
    path.swap(result);
}

// A path that starts with a separator is taken as it is; others are put behind the current folder.
// Exceptions become result codes, and out changes on success alone.
ResultCode ToLongPath(const wstring_t& path, wstring_t& out) noexcept {
    try {
        wstring_t result;
        if (!path.empty() && IsSeparator(path[0])) {
            result = path;
        } else {
            GetCurrentDirectory(result);
            AppendPath(result, path);
        }
        NormalizePath(result);
        out.swap(result);
        return codes::no_error;
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

// For "a/b/c" with just "a" present, the first loop shortens the path to "a" and the second
// creates "a/b", then "a/b/c". If a later step fails, folders already created remain. An empty
// path gives path_not_found.
ResultCode CreateDirectories(const wstring_t& path) noexcept {
    try {
        // Walk back to the longest prefix that exists.
        std::uint32_t end = path.size();
        std::uint32_t attributes = 0;
        for (;;) {
            const wstring_t prefix(path.data(), end, nullptr);
            const ResultCode rc = prefix.empty() ? codes::path_not_found : AttributesOf(prefix, attributes);
            if (!Failed(rc))
                break;
            // Just a missing file or folder justifies trying a shorter prefix; other errors, such
            // as denied access, end the search.
            if (rc != codes::file_not_found && rc != codes::path_not_found)
                return rc;
            const std::int64_t cut = LastSeparator(path, end);
            // With no separator left, even the first segment of a relative path is missing, so
            // there is no existing folder to build on.
            if (cut < 0 || end == 0)
                return codes::path_not_found;
            // The separator stays when it is the root or follows a drive's ':'.
            const bool keep = cut == 0 || (cut > 0 && path[static_cast<std::uint32_t>(cut) - 1] == u':');
            const auto next = static_cast<std::uint32_t>(keep ? cut + 1 : cut);
            // When the kept separator is already the last character, as in "/", the prefix cannot
            // shrink. Stopping here prevents an endless loop.
            if (next >= end)
                return codes::path_not_found;
            end = next;
        }
        // The longest existing prefix may be a file, and no folder can be created below that.
        if (!(attributes & platform::file_attribute_directory))
            return codes::invalid_path_name;

        // Walk forward, creating each folder that is not a plain one.
        std::uint32_t position = end;
        while (position < path.size()) {
            while (position < path.size() && IsSeparator(path[position]))
                ++position;
            if (position == path.size())
                break;
            while (position < path.size() && !IsSeparator(path[position]))
                ++position;
            const wstring_t prefix(path.data(), position, nullptr);
            // Asked again for each prefix because the answer can change on the way: "new/.."
            // exists once "new" has been created, and then needs no creation.
            const ResultCode rc = AttributesOf(prefix, attributes);
            const bool plain_folder = !Failed(rc) && (attributes & platform::file_attribute_directory) &&
                                      !(attributes & platform::file_attribute_reparse_point);
            if (plain_folder)
                continue;
            const string_t system_path = ToSystemPath(prefix);
            const std::uint32_t error = platform::directory_create(system_path.c_str());
            if (error != platform::error_success)
                return ResultFromWin32Error(error);
        }
        return codes::no_error;
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

} // namespace oru::filesystem
