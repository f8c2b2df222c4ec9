// How the engine checks what it fetched: a file (or an index) is good when its size and its
// Streebog-256 digest (GOST R 34.11-2012, 256 bits, through libgcrypt) equal what the index lists.
//
// This unit is the only place that computes digests, so that a signature service can take its place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace updater_engine {

using Digest = std::array<std::uint8_t, 32>;

// An incremental Streebog-256 computation. Throws oru::ResultCodeException when libgcrypt cannot be
// used.
class ContentHasher {
public:
    ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;
    ~ContentHasher();

    void Update(const void* data, std::size_t size) noexcept;
    // The digest of everything given since construction or the last Finish; starts over.
    Digest Finish() noexcept;

private:
    struct Handle;
    Handle* m_handle;
};

// The digest of a whole buffer.
Digest DigestOf(const void* data, std::size_t size);

// The digest of a file read once from start to end, or nothing when it cannot be read; the size read
// goes to `*size`.
std::optional<Digest> DigestOfFile(const std::string& path, std::uint64_t* size);

// The check itself: what was received against what was listed.
inline bool ContentMatches(std::uint64_t listed_size, const Digest& listed, std::uint64_t size,
                           const Digest& digest) {
    return listed_size == size && listed == digest;
}

// 64 hexadecimal digits (either case) into a digest.
std::optional<Digest> ParseDigest(std::string_view hex);
// Lower-case hexadecimal.
std::string DigestText(const Digest& digest);

} // namespace updater_engine
