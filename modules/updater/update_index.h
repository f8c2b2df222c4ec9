// The engine's update index: which files make up an update, with their components, sizes and
// digests. The format is described in README.md beside this file.
#pragma once

#include "content_check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updater_engine {

// The format this engine reads; an index of a higher format is left alone.
constexpr std::uint32_t index_format = 1;
constexpr std::size_t max_index_size = 64u << 20;
constexpr std::size_t max_index_entries = 1000000;

struct IndexEntry {
    std::string path; // relative, UTF-8, safe (index_path.h)
    std::string component;
    std::uint64_t size = 0;
    Digest digest{};
};

struct UpdateIndex {
    std::uint32_t format = 0;
    std::int64_t published = 0;      // the publication time, seconds since 1970 (UTC)
    std::vector<IndexEntry> entries; // in document order
};

enum class IndexStatus {
    ok,
    malformed,    // refused; `error` says why
    newer_format, // a format above index_format: nothing else was read
};

struct IndexParseResult {
    IndexStatus status = IndexStatus::malformed;
    UpdateIndex index;
    std::string error;
};

// Reads an index strictly: anything the format does not allow refuses it.
IndexParseResult ParseUpdateIndex(const char* data, std::size_t size);

// The publication time the root element of an index of this format states, read as ParseUpdateIndex
// reads it; what follows the root's start is not read (a published index's signature block included).
// Nothing for text that does not begin so.
std::optional<std::int64_t> IndexPublishedTime(const char* data, std::size_t size);

} // namespace updater_engine
