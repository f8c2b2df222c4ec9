// Generated update sources: files of pseudo-random bytes (the same for the same seed) below a folder,
// and the update index that lists them (format 1: its publication time, and per file path, component,
// size, Streebog-256), signed by a signer of an update signing set (tools/tvs_fixture --update-pki) or
// left unsigned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sample_source {

struct FileSpec {
    std::string component;
    std::string path; // relative to the source folder
    std::uint64_t size = 0;
};

// `count` files spread over the components in turn, at "bases/<component>/<n>.bin", sizes drawn
// from [min_size, max_size] by the seed.
std::vector<FileSpec> Plan(const std::vector<std::string>& components, std::size_t count,
                           std::uint64_t min_size, std::uint64_t max_size, std::uint64_t seed);

// The bytes of the n-th file of a seed.
std::string Content(std::uint64_t seed, std::size_t n, std::uint64_t size);

// Who signs an index: a signer ("index", "revoked", "untrusted", ...) of the signing set in
// `pki_folder`; an empty folder leaves the index unsigned.
struct Signing {
    std::string pki_folder;
    std::string signer = "index";
};

// The time now as an index's publication time, "YYYY-MM-DDTHH:MM:SSZ" (UTC).
std::string PublishedNow();

// Writes the files (in parallel) and the index at `index_path` below `folder`, signed as `signing`
// says and published at `published` (empty: now); false with `error`.
bool Write(const std::string& folder, const std::string& index_path, const std::vector<FileSpec>& files,
           std::uint64_t seed, const Signing& signing, std::string* error, const std::string& published = {});

// The index text of entries whose digests are given as 64 hexadecimal digits.
struct IndexLine {
    std::string path;
    std::string component;
    std::uint64_t size = 0;
    std::string streebog256;
};
// The index text of the lines, published at `published` (empty: now).
std::string IndexText(const std::vector<IndexLine>& lines, const std::string& published = {});

// `text` followed by the embedded signature block of the signer (the text itself when unsigned).
// Throws std::runtime_error when the signing set cannot sign.
std::string Signed(const Signing& signing, const std::string& text);
// The signed index text of the lines, published at `published` (empty: now).
inline std::string SignedIndex(const Signing& signing, const std::vector<IndexLine>& lines,
                               const std::string& published = {}) {
    return Signed(signing, IndexText(lines, published));
}

// Lower-case hexadecimal Streebog-256 of bytes.
std::string Streebog256Hex(const std::string& bytes);

} // namespace sample_source
