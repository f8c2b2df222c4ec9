/*
 * Feeds buffers and files through a hasher from the factory and converts digests to and from
 * hexadecimal text. ContentHasher does not report a failed step at once: it remembers it, ignores
 * further data and lets Finish return nothing. DigestOf and DigestOfFile each create one, feed it
 * and finish it, so both can also throw from its constructor.
 */
#include "content_check.h"

#include "read_buffer.h"

#include "tvs/itvs_hasher_factory.h"

#include "rtl/exceptions.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace updater_engine {

ContentHasher::ContentHasher(ITvsHasherFactory& factory) {
    const oru::ResultCode rc = factory.CreateHasher(tvsGost3411_2012_256, m_hasher.put());
    // A success code without an object is refused too, since Update and Finish use m_hasher
    // without testing it.
    if (oru::Failed(rc) || !m_hasher)
        throw oru::ResultCodeException("updater/content_check", __LINE__,
                                       oru::Failed(rc) ? rc : oru::codes::not_initialized);
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::Update(const void* data, std::size_t size) noexcept {
    // An empty piece returns before `data` is used, so its pointer may be null.
    if (!size || m_failed)
        return;
    const auto* first = static_cast<const std::uint8_t*>(data);
    m_failed = oru::Failed(m_hasher->Update({first, first + size}));
}

std::optional<Digest> ContentHasher::Finish() noexcept {
    Digest digest;
    const bool ok =
        !m_failed && !oru::Failed(m_hasher->FinalizeDigest({digest.data(), digest.data() + digest.size()}));
    // Reset runs after a failure as well, to give the next round a new start. If it fails, the
    // digest just made is still returned, but the next Finish gives nothing.
    m_failed = oru::Failed(m_hasher->Reset());
    if (!ok)
        return std::nullopt;
    return digest;
}

bool CanHash(ITvsHasherFactory& factory) noexcept {
    oru::objptr_t<ITvsHasher> hasher;
    return !oru::Failed(factory.CreateHasher(tvsGost3411_2012_256, hasher.put())) && hasher;
}

std::optional<Digest> DigestOf(ITvsHasherFactory& factory, const void* data, std::size_t size) {
    ContentHasher hasher(factory);
    hasher.Update(data, size);
    return hasher.Finish();
}

std::optional<Digest> DigestOfFile(ITvsHasherFactory& factory, int fd, std::uint64_t* size) {
    ContentHasher hasher(factory);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const ReadBuffer buffer = ThreadReadBuffer();
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data, buffer.size);
        // A signal arrived before any byte was read, so repeating the read loses nothing.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        hasher.Update(buffer.data, static_cast<std::size_t>(n));
        total += static_cast<std::uint64_t>(n);
    }
    // Set once the end is reached, even if hashing failed; after a read error it keeps its old
    // value.
    if (size)
        *size = total;
    return hasher.Finish();
}

std::optional<Digest> ParseDigest(std::string_view hex) {
    if (hex.size() != 64)
        return std::nullopt;
    Digest digest;
    for (std::size_t i = 0; i < 64; ++i) {
        const char c = hex[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return std::nullopt;
        // For "a7" the first digit stores 0xA0 and the second adds 7, giving 0xA7. The even step
        // must assign the whole byte, because `digest` starts uninitialized.
        if (i % 2 == 0)
            digest[i / 2] = static_cast<std::uint8_t>(v << 4);
        else
            digest[i / 2] = static_cast<std::uint8_t>(digest[i / 2] | v);
    }
    return digest;
}

std::string DigestText(const Digest& digest) {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (const std::uint8_t b : digest) {
        text.push_back(hex[b >> 4]);
        text.push_back(hex[b & 0xF]);
    }
    return text;
}

} // namespace updater_engine
