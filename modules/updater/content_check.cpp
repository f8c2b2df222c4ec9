#include "content_check.h"

#include "gcrypt_init.h"

#include "rtl/exceptions.h"

#include <gcrypt.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace updater_engine {

struct ContentHasher::Handle {
    gcry_md_hd_t md = nullptr;
};

ContentHasher::ContentHasher()
    : m_handle(new Handle) {
    protection_module::InitializeGcrypt();
    if (gcry_md_open(&m_handle->md, GCRY_MD_STRIBOG256, 0) != 0) {
        delete m_handle;
        throw oru::ResultCodeException("updater/content_check", __LINE__, oru::codes::not_initialized);
    }
}

ContentHasher::~ContentHasher() {
    gcry_md_close(m_handle->md);
    delete m_handle;
}

void ContentHasher::Update(const void* data, std::size_t size) noexcept {
    if (size)
        gcry_md_write(m_handle->md, data, size);
}

Digest ContentHasher::Finish() noexcept {
    Digest digest;
    std::memcpy(digest.data(), gcry_md_read(m_handle->md, GCRY_MD_STRIBOG256), digest.size());
    gcry_md_reset(m_handle->md);
    return digest;
}

Digest DigestOf(const void* data, std::size_t size) {
    ContentHasher hasher;
    hasher.Update(data, size);
    return hasher.Finish();
}

std::optional<Digest> DigestOfFile(const std::string& path, std::uint64_t* size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    ContentHasher hasher;
    std::vector<char> buffer(1 << 20);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        hasher.Update(buffer.data(), static_cast<std::size_t>(n));
        total += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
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
