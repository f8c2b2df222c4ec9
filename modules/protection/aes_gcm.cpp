/*
 * Builds and opens the module's protected form with AES-256-GCM. Both directions key a fresh
 * cipher context for each call and feed it the nonce and the version byte before any text, so the
 * tag covers the version too. Seal lays out version, nonce, ciphertext and tag in one buffer; Open
 * checks length and version before it loads the key, and hands out the text only after the tag has
 * checked. Failures leave as exceptions that carry a result code.
 */
#include "aes_gcm.h"

#include "protection_ids.h"
#include "user_key.h"
#include "wiping_byte_vector.h"

#include "rtl/exceptions.h"

#include <gcrypt.h>

#include <algorithm>

namespace protection_module {

namespace {

const char source_path[] = "protection/aes_gcm";
// The bytes before the ciphertext: version and nonce, 1 + 12 = 13. With the tag of 16, a text of 5
// bytes takes 34, and an empty one 29.
constexpr std::size_t header_size = 1 + nonce_size;

[[noreturn]] void Fail(std::int32_t line, oru::ResultCode code) {
    throw oru::ResultCodeException(source_path, line, code);
}

// An AES-256-GCM context keyed with the user's key and set to a nonce; closed (and wiped by libgcrypt)
// when it goes.
class Cipher {
public:
    explicit Cipher(const std::uint8_t* nonce) {
        UserKey key;
        LoadUserKey(key); // first: a failure then leaves no open context behind
        if (gcry_cipher_open(&m_handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0) != 0)
            Fail(__LINE__, oru::codes::not_initialized);
        const std::uint8_t version = format_version;
        if (gcry_cipher_setkey(m_handle, key.bytes, key_size) != 0 ||
            gcry_cipher_setiv(m_handle, nonce, nonce_size) != 0 ||
            gcry_cipher_authenticate(m_handle, &version, 1) != 0) {
            // The destructor does not run for an object whose constructor throws, so the context
            // has to be closed by hand here.
            gcry_cipher_close(m_handle);
            Fail(__LINE__, oru::codes::unspecified_error);
        }
    }
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;
    ~Cipher() { gcry_cipher_close(m_handle); }

    gcry_cipher_hd_t get() const noexcept { return m_handle; }

private:
    gcry_cipher_hd_t m_handle = nullptr;
};

} // namespace

oru::types::vector_t<std::uint8_t> Seal(const std::uint8_t* first, const std::uint8_t* last) {
    const std::size_t size = static_cast<std::size_t>(last - first);
    // The fixed parts are subtracted from the limit rather than added to the size, so the
    // comparison itself cannot overflow.
    if (size > oru::types::vector_t<std::uint8_t>::max_count - header_size - tag_size)
        Fail(__LINE__, oru::codes::invalid_size);
    crypto_utils::wiping_byte_vector_t out;
    out.resize(header_size + size + tag_size);
    std::uint8_t* p = out.data();
    p[0] = format_version;
    // The nonce is new for each call, as GCM requires under one key, and is stored in the clear
    // because Open needs it to set up the same cipher.
    gcry_create_nonce(p + 1, nonce_size);
    Cipher cipher(p + 1);
    // gcry_cipher_final announces that the next call carries the last data, so it comes before the
    // single encrypt call. An empty text skips encryption but still gets a tag.
    if (gcry_cipher_final(cipher.get()) != 0 ||
        (size && gcry_cipher_encrypt(cipher.get(), p + header_size, size, first, size) != 0) ||
        gcry_cipher_gettag(cipher.get(), p + header_size + size, tag_size) != 0)
        Fail(__LINE__, oru::codes::unspecified_error);
    return out.release();
}

oru::types::vector_t<std::uint8_t> Open(const std::uint8_t* first, const std::uint8_t* last) {
    const std::size_t total = first && last > first ? static_cast<std::size_t>(last - first) : 0;
    if (total < header_size + tag_size)
        Fail(__LINE__, oru::codes::invalid_size);
    if (first[0] != format_version)
        Fail(__LINE__, oru::codes::invalid_version);
    // Cannot wrap, because shorter forms were refused above: 34 bytes in all give 34 - 13 - 16 =
    // 5.
    const std::size_t size = total - header_size - tag_size;
    Cipher cipher(first + 1);
    crypto_utils::wiping_byte_vector_t out; // wiped when the tag does not check
    out.resize(size);
    if (gcry_cipher_final(cipher.get()) != 0 ||
        (size && gcry_cipher_decrypt(cipher.get(), out.data(), size, first + header_size, size) != 0))
        Fail(__LINE__, oru::codes::unspecified_error);
    // At this point the buffer already holds decrypted but unverified bytes, so this check must
    // stay ahead of the release.
    if (gcry_cipher_checktag(cipher.get(), first + header_size + size, tag_size) != 0)
        Fail(__LINE__, oru::codes::invalid_signature);
    return out.release();
}

} // namespace protection_module
