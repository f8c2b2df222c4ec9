/*
 * Wraps libgcrypt for Streebog hashing and GOST signature checks behind plain pointers, names and
 * result codes. A hash state is a gcry_md handle passed as void*: open or copy creates it, writes
 * feed it, finish reads the digest, reset readies it for a new message and close releases it.
 * Verification keeps no state: it builds key, signature and digest as S-expressions, proves that
 * the key lies on the curve and then asks libgcrypt for the verdict. Opening a state and verifying
 * both run the one-time initialisation first.
 */
#include "tvs_gost_kit.h"

#include <gcrypt.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Owns one S-expression, so that each early return in TvsKitVerify releases what was built;
// releasing a null one does nothing.
struct Sexp {
    gcry_sexp_t value = nullptr;
    ~Sexp() { gcry_sexp_release(value); }
};

struct Context {
    gcry_ctx_t value = nullptr;
    ~Context() { gcry_ctx_release(value); }
};

// The buffers must not overlap: an in-place call would read bytes it has already overwritten.
void Reverse(std::uint8_t* out, const std::uint8_t* in, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i)
        out[i] = in[n - 1 - i];
}

} // namespace

bool TvsKitInitialize() {
    // The first user in the process initialises libgcrypt; the protection module follows the same
    // rule, so whichever comes first does it and the other sees it finished.
    static std::once_flag once;
    static bool usable = false;
    std::call_once(once, [] {
        // Another user has finished the setup, so its settings stay and only the version is
        // checked.
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            usable = gcry_check_version(GCRYPT_VERSION) != nullptr;
            return;
        }
        // libgcrypt wants this call before other use, as it also sets up the library's internals;
        // null means the library is older than the header.
        usable = gcry_check_version(GCRYPT_VERSION) != nullptr;
        if (usable) {
            // No secure memory: the core handles public data only (digests, keys, signatures).
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
    return usable;
}

const char* TvsKitVersion() {
    // A null argument asks for the version without comparing it. The static string keeps the
    // returned pointer valid after the call.
    static const std::string text = std::string("libgcrypt ") + gcry_check_version(nullptr);
    return text.c_str();
}

TvsResult TvsKitStreebogOpen(std::uint32_t digest_bits, void** state) {
    if (!TvsKitInitialize() || !state || (digest_bits != 256 && digest_bits != 512))
        return tvsErrCryptoLib;
    gcry_md_hd_t handle = nullptr;
    const gcry_error_t error =
        gcry_md_open(&handle, digest_bits == 256 ? GCRY_MD_STRIBOG256 : GCRY_MD_STRIBOG512, 0);
    if (error)
        return gcry_err_code(error) == GPG_ERR_ENOMEM ? tvsErrBadAlloc : tvsErrCryptoLib;
    *state = handle;
    return tvsOk;
}

void TvsKitStreebogWrite(void* state, const std::uint8_t* data, std::size_t length) {
    gcry_md_write(static_cast<gcry_md_hd_t>(state), data, length);
}

TvsResult TvsKitStreebogFinish(void* state, std::uint8_t* output) {
    auto handle = static_cast<gcry_md_hd_t>(state);
    // The handle itself tells the algorithm, so no length is passed; `output` must hold 32 or 64
    // bytes accordingly.
    const int algorithm = gcry_md_get_algo(handle);
    // Reading finalises the state, so it needs a reset before it can hash a new message.
    const unsigned char* digest = gcry_md_read(handle, algorithm);
    if (!digest)
        return tvsErrCryptoLib;
    std::memcpy(output, digest, gcry_md_get_algo_dlen(algorithm));
    return tvsOk;
}

void TvsKitStreebogReset(void* state) {
    gcry_md_reset(static_cast<gcry_md_hd_t>(state));
}

TvsResult TvsKitStreebogCopy(const void* state, void** copy) {
    gcry_md_hd_t handle = nullptr;
    const gcry_error_t error = gcry_md_copy(&handle, static_cast<gcry_md_hd_t>(const_cast<void*>(state)));
    if (error)
        return gcry_err_code(error) == GPG_ERR_ENOMEM ? tvsErrBadAlloc : tvsErrCryptoLib;
    *copy = handle;
    return tvsOk;
}

void TvsKitStreebogClose(void* state) {
    // gcry_md_close wipes the state before releasing it.
    if (state)
        gcry_md_close(static_cast<gcry_md_hd_t>(state));
}

const char* TvsKitCurveName(std::uint32_t parameter_id, std::uint32_t* coordinate_length) {
    // By name: libgcrypt does not resolve the tc26 256-bit set A by its identifier.
    struct Curve {
        std::uint32_t id;
        const char* name;
        std::uint32_t length;
    };
    static const Curve curves[] = {
        {1, "GOST2001-CryptoPro-A", 32},  {2, "GOST2001-CryptoPro-B", 32},  {3, "GOST2001-CryptoPro-C", 32},
        {4, "GOST2012-256-A", 32},        {100, "GOST2012-512-tc26-A", 64}, {101, "GOST2012-512-tc26-B", 64},
        {102, "GOST2012-512-tc26-C", 64},
    };
    for (const Curve& c : curves) {
        if (c.id == parameter_id) {
            if (coordinate_length)
                *coordinate_length = c.length;
            return c.name;
        }
    }
    return nullptr;
}

TvsResult TvsKitVerify(const char* curve, std::uint32_t n, const std::uint8_t* signature,
                       const std::uint8_t* digest, std::uint32_t digest_length, const std::uint8_t* key) {
    // The limit of 64 matches the fixed buffers below and has to change with them.
    if (!TvsKitInitialize() || !curve || !signature || !digest || !key || n == 0 || n > 64 ||
        digest_length == 0 || digest_length > 64)
        return tvsErrCryptoLib;
    // One format octet and two coordinates: for n = 32 the first 65 of the 129 bytes are used.
    std::uint8_t point[1 + 2 * 64];
    point[0] = 0x04;
    Reverse(point + 1, key, n);
    Reverse(point + 1 + n, key + n, n);
    Sexp public_key;
    if (gcry_sexp_build(&public_key.value, nullptr, "(public-key(ecc(curve %s)(q %b)))", curve,
                        static_cast<int>(1 + 2 * n), point))
        return tvsErrCryptoLib;
    // The key must be a point of the curve.
    Context ec;
    if (gcry_mpi_ec_new(&ec.value, public_key.value, nullptr))
        return tvsErrCryptoLib;
    {
        // The last argument asks for a copy, hence the release below; a missing point counts as
        // not on the curve.
        gcry_mpi_point_t q = gcry_mpi_ec_get_point("q", ec.value, 1);
        const bool on_curve = q && gcry_mpi_ec_curve_point(q, ec.value);
        gcry_mpi_point_release(q);
        if (!on_curve)
            return tvsErrCryptoLib;
    }
    std::uint8_t r[64], s[64], value[64];
    Reverse(r, signature, n);
    Reverse(s, signature + n, n);
    // The digest is reversed over its own length, which need not equal n.
    Reverse(value, digest, digest_length);
    Sexp sig, data;
    if (gcry_sexp_build(&sig.value, nullptr, "(sig-val(gost(r %b)(s %b)))", static_cast<int>(n), r,
                        static_cast<int>(n), s) ||
        gcry_sexp_build(&data.value, nullptr, "(data(flags gost)(value %b))", static_cast<int>(digest_length),
                        value))
        return tvsErrCryptoLib;
    // Any libgcrypt error here, not just a mismatch, is reported as an invalid signature.
    return gcry_pk_verify(sig.value, data.value, public_key.value) == 0 ? tvsOk : tvsErrInvalidSignature;
}
