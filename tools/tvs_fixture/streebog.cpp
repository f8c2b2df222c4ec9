/*
 * Hashes a buffer with libgcrypt, preparing the library once on the first call, even with several
 * threads.
 */
#include "streebog.h"

#include <gcrypt.h>

#include <mutex>
#include <stdexcept>

namespace tvs_fixture {

Bytes Streebog(unsigned bits, const Bytes& data) {
    static std::once_flag once;
    std::call_once(once, [] {
        // Skipped if the process has already initialized libgcrypt.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
    // Any value other than 256 selects the 512-bit digest.
    const int algorithm = bits == 256 ? GCRY_MD_STRIBOG256 : GCRY_MD_STRIBOG512;
    Bytes digest(gcry_md_get_algo_dlen(algorithm));
    gcry_md_hash_buffer(algorithm, digest.data(), data.data(), data.size());
    return digest;
}

} // namespace tvs_fixture
