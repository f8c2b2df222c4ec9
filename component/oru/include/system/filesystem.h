// Path functions of the framework.
//
// Paths are wide framework strings. '\' and '/' are both separators when a path is read; '/' is the
// one these functions insert. A drive prefix (a letter followed by ':') is kept as a text rule only.
// The long-path form of a path is its absolute, normalised POSIX form.
#pragma once

#include "rtl/result_code.h"
#include "rtl/string.h"

namespace oru::filesystem {

constexpr char16_t separator = u'/';

inline bool IsSeparator(char16_t unit) noexcept {
    return unit == u'\\' || unit == u'/';
}

// Appends `component` to `base`: an empty component leaves the base unchanged; otherwise a '/' goes
// first unless the base is empty or already ends with a separator. Throws like the string's append.
void AppendPath(wstring_t& base, const wstring_t& component);
void AppendPath(wstring_t& base, const char16_t* component);

// Where the file name of [first, last) starts: after the last separator; without one, after a
// drive prefix (the second unit is ':'), else `first`.
const char16_t* FileNamePos(const char16_t* first, const char16_t* last) noexcept;

// The current folder of the process; a failing query throws oru::ResultCodeException with the
// mapped error. Never leaves `out` empty on return.
// Decision: the platform call sizes its own buffer, so there is no retry loop that could end
// without a result; an answer that cannot be had is always an exception.
void GetCurrentDirectory(wstring_t& out);

// Rewrites the path in place: separators become '/', empty and "." segments are dropped (a "." that
// starts a relative path stays), each ".." drops the nearest surviving segment before it; ".." with
// nothing to drop stays at the front of a relative path and is dropped after a root. Roots are kept:
// a leading separator (one '/') or a drive prefix followed by a separator.
void NormalizePath(wstring_t& path);

// The absolute, normalised form of `path`: a path that starts with a separator is normalised; any
// other is appended to the current folder first. Out of memory gives 0x80000041, a failing
// current-folder query its error; `out` is only written on success.
ResultCode ToLongPath(const wstring_t& path, wstring_t& out) noexcept;

// Creates every missing folder of `path`. The longest existing prefix must be a folder (a plain one
// or a link to one; else 0x80010109 "Invalid path name"); every later folder is created in turn and
// the first failure is returned (0x80010103 when no prefix of the path exists).
ResultCode CreateDirectories(const wstring_t& path) noexcept;

// The path as UTF-8 for an operating-system call; throws std::bad_alloc when memory runs out.
string_t ToSystemPath(const wstring_t& path);

} // namespace oru::filesystem
