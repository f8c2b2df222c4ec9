// How the engine checks what it fetched: a file is good when its size and its Streebog-256 digest
// (GOST R 34.11-2012, 256 bits) equal what its verified index lists. Every digest comes from a hasher
// of the signature services' hasher factory; this unit is the only place that asks for one.
#pragma once

#include "rtl/objptr.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ITvsHasher;
struct ITvsHasherFactory;

namespace updater_engine {

using Digest = std::array<std::uint8_t, 32>;

// An incremental Streebog-256 computation through a hasher of the factory. Throws
// oru::ResultCodeException with the factory's code when it hands out no hasher.
class ContentHasher {
public:
    explicit ContentHasher(ITvsHasherFactory& factory);
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;
    ~ContentHasher();

    void Update(const void* data, std::size_t size) noexcept;
    // The digest of everything given since construction or the last Finish, and a new start; nothing
    // when the hasher failed on the way.
    std::optional<Digest> Finish() noexcept;

private:
    oru::objptr_t<ITvsHasher> m_hasher;
    bool m_failed = false;
};

// Whether the factory hands out a hasher now.
bool CanHash(ITvsHasherFactory& factory) noexcept;

// The digest of a whole buffer; nothing when the hasher fails.
std::optional<Digest> DigestOf(ITvsHasherFactory& factory, const void* data, std::size_t size);

// The digest of an open file read once from its current offset to its end, or nothing when it cannot
// be read or hashed; the size read goes to `*size`.
std::optional<Digest> DigestOfFile(ITvsHasherFactory& factory, int fd, std::uint64_t* size);

// The check itself: what was received against what was listed.
inline bool ContentMatches(std::uint64_t listed_size, const Digest& listed, std::uint64_t size,
                           const std::optional<Digest>& digest) {
    return listed_size == size && digest && listed == *digest;
}

// 64 hexadecimal digits (either case) into a digest.
std::optional<Digest> ParseDigest(std::string_view hex);
// Lower-case hexadecimal.
std::string DigestText(const Digest& digest);

} // namespace updater_engine
