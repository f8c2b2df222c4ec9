/*
 * Judges a path by its bytes alone, without touching the file system. The checks run from cheap to
 * costly: size and prefixes, single bytes, UTF-8, then the segments that PathSegments cuts out.
 * Segments and file names are views into the caller's text, which must outlive them.
 */
#include "index_path.h"

#include <cstdint>

namespace updater_engine {

namespace {

// Whether [p, p + n) is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n;) {
        const std::uint32_t lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t cp;
        std::uint32_t min;
        if ((lead & 0xE0) == 0xC0)
            length = 2, cp = lead & 0x1F, min = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, cp = lead & 0x0F, min = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, cp = lead & 0x07, min = 0x10000;
        else
            return false;
        // Since i < n the subtraction cannot wrap, and this check keeps p[i + k] below inside the
        // buffer when a sequence is cut off at the end.
        if (n - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // C0 AF decodes to 0x2F, a second spelling of "/", and is refused because it lies below
        // the two-byte minimum of 0x80.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.size() > max_path_size)
        return false;
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':')
        return false;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '\\')
            return false;
    }
    if (!IsUtf8(reinterpret_cast<const unsigned char*>(path.data()), path.size()))
        return false;
    const std::vector<std::string_view> segments = PathSegments(path);
    for (const std::string_view segment : segments)
        if (segment.empty() || segment == "." || segment == ".." || segment.size() > max_segment_size)
            return false;
    // PathSegments returns at least one segment, so front() is valid. Only the first one is
    // compared: "a/.replivo-staging" passes.
    return segments.front() != staging_folder_name;
}

std::vector<std::string_view> PathSegments(std::string_view path) {
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        // With no slash left, the count npos takes the rest: "a/" gives "a" and "", so a trailing
        // slash shows up as an empty segment.
        segments.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos)
            return segments;
        start = slash + 1;
    }
}

std::string_view FileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace updater_engine
