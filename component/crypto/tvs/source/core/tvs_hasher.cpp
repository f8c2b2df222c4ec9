/*
 * Implements the hasher object and the one-shot digests built on it. A TvsHasher holds a kit
 * state, a table of operations chosen by algorithm and a `started` flag, and the public functions
 * reach the kit through that table. The flag sets the order of calls: creating or resetting starts
 * a hasher, updating and finalising need it started, and a successful finalise ends it until the
 * next reset. The digest functions create a hasher, feed it, finalise it into a new block and
 * leave that block to the caller to free.
 */
#include "tvs/tvs_hasher.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_content_info.h"
#include "tvs/tvs_library.h"
#include "tvs_gost_kit.h"

#include <cstring>

namespace {

// The hasher's operations over a Streebog state of the GOST primitives. The primitives take the
// bytes straight from the caller's buffer and keep the partial block themselves.
template <TvsHashAlgorithm Algorithm>
struct Streebog {
    static constexpr std::uint32_t length = Algorithm == tvsGost3411_2012_256 ? 32 : 64;

    static TvsHashAlgorithm AlgorithmOf(const TvsHasher*) { return Algorithm; }
    static std::uint32_t DigestLength(const TvsHasher*) { return length; }

    // Empty input is accepted even with a null pointer and leaves the state as it is.
    static TvsResult Update(TvsHasher* h, const std::uint8_t* data, std::size_t n) {
        if (!h->context || (!data && n))
            return tvsErrCryptoLib;
        if (n)
            TvsKitStreebogWrite(h->context, data, n);
        return tvsOk;
    }

    static TvsResult Finalize(TvsHasher* h, std::uint8_t* output, std::uint32_t output_length) {
        // A larger buffer is allowed here, while TvsFinalizeHasher demands the exact length.
        if (!h->context || !output || output_length < length)
            return tvsErrCryptoLib;
        return TvsKitStreebogFinish(h->context, output);
    }

    static TvsResult Reset(TvsHasher* h) {
        if (!h->context)
            return tvsErrCryptoLib;
        TvsKitStreebogReset(h->context);
        return tvsOk;
    }

    static TvsResult Clone(const TvsHasher* h, TvsHasher** out) {
        // Zeroed memory gives the copy a null context until the kit fills it in. On failure the
        // block is freed and `out` stays untouched.
        auto* copy = static_cast<TvsHasher*>(TvsAllocZero(sizeof(TvsHasher)));
        if (!copy)
            return tvsErrBadAlloc;
        const TvsResult rc = h->context ? TvsKitStreebogCopy(h->context, &copy->context) : tvsErrCryptoLib;
        if (rc != tvsOk) {
            TvsFree(copy);
            return rc;
        }
        // The static table is shared, but each hasher owns its context, so original and copy can
        // be used and freed independently.
        copy->operations = h->operations;
        copy->started = h->started;
        *out = copy;
        return tvsOk;
    }

    static void Free(TvsHasher* h) {
        TvsKitStreebogClose(h->context);
        TvsFree(h);
    }

    // The entries are positional, so their order has to match the fields of TvsHasherOperations.
    static constexpr TvsHasherOperations operations = {AlgorithmOf, DigestLength, Update, Finalize,
                                                       Reset,       Clone,        Free};
};

bool Initialized() {
    return TvsLibraryInitialized() != 0;
}

} // namespace

TvsResult TvsCreateHasher(TvsHashAlgorithm algorithm, TvsHasher** hasher) {
    if (!Initialized())
        return tvsErrNotInitialized;
    if (!hasher || (algorithm != tvsGost3411_2012_256 && algorithm != tvsGost3411_2012_512))
        return tvsErrInvalidArgument;
    auto* h = static_cast<TvsHasher*>(TvsAllocZero(sizeof(TvsHasher)));
    if (!h)
        return tvsErrBadAlloc;
    const TvsResult rc = TvsKitStreebogOpen(algorithm == tvsGost3411_2012_256 ? 256 : 512, &h->context);
    if (rc != tvsOk) {
        TvsFree(h);
        return rc;
    }
    h->operations = algorithm == tvsGost3411_2012_256 ? &Streebog<tvsGost3411_2012_256>::operations
                                                      : &Streebog<tvsGost3411_2012_512>::operations;
    h->started = 1;
    *hasher = h;
    return tvsOk;
}

// Hashers have to be freed while the library is initialised: otherwise the call returns an error
// and releases nothing.
TvsResult TvsFreeHasher(TvsHasher* hasher) {
    if (!Initialized())
        return tvsErrNotInitialized;
    if (!hasher)
        return tvsErrInvalidArgument;
    hasher->operations->free(hasher);
    return tvsOk;
}

TvsResult TvsUpdateHasher(TvsHasher* hasher, const std::uint8_t* data, std::size_t length) {
    if (!Initialized())
        return tvsErrNotInitialized;
    if (!hasher || (!data && length))
        return tvsErrInvalidArgument;
    if (!hasher->started)
        return tvsErrInvalidState;
    return hasher->operations->update(hasher, data, length);
}

TvsResult TvsFinalizeHasher(TvsHasher* hasher, std::uint8_t* output, std::uint32_t output_length) {
    if (!Initialized())
        return tvsErrNotInitialized;
    // The length must be exact: 32 bytes asked of a 64-byte hasher are refused, not truncated.
    if (!hasher || !output || output_length != hasher->operations->digest_length(hasher))
        return tvsErrInvalidArgument;
    if (!hasher->started)
        return tvsErrInvalidState;
    const TvsResult rc = hasher->operations->finalize(hasher, output, output_length);
    // After a failure the hasher stays started; after success further updates give
    // tvsErrInvalidState until a reset.
    if (rc >= 0)
        hasher->started = 0;
    return rc;
}

std::uint32_t TvsGetHasherDigestLength(const TvsHasher* hasher) {
    if (!Initialized() || !hasher)
        return 0;
    return hasher->operations->digest_length(hasher);
}

TvsHashAlgorithm TvsGetHasherAlgorithm(const TvsHasher* hasher) {
    if (!Initialized() || !hasher)
        return tvsHashAlgorithmInvalid;
    return hasher->operations->algorithm(hasher);
}

// Works without an initialised library, and null counts as not started.
bool TvsIsHasherStarted(const TvsHasher* hasher) {
    return hasher && hasher->started;
}

TvsResult TvsResetHasher(TvsHasher* hasher) {
    if (!Initialized())
        return tvsErrNotInitialized;
    if (!hasher)
        return tvsErrInvalidArgument;
    // Allowed whether started or not: it drops the data hashed so far and also revives a finalised
    // hasher.
    const TvsResult rc = hasher->operations->reset(hasher);
    if (rc >= 0)
        hasher->started = 1;
    return rc;
}

TvsResult TvsFinalizeHasherWithAdditionalContent(TvsHasher* hasher, const std::uint8_t* content,
                                                 std::uint32_t content_length, std::uint8_t* output,
                                                 std::uint32_t output_length) {
    if (!Initialized())
        return tvsErrNotInitialized;
    if (!hasher || !output || (!content && content_length) ||
        output_length != hasher->operations->digest_length(hasher))
        return tvsErrInvalidArgument;
    if (!hasher->started)
        return tvsErrInvalidState;
    const TvsResult rc =
        TvsFinishWithAdditionalContent(hasher, content, content_length, output, output_length);
    // Cleared even on failure, since the state may have stopped between the two passes; a reset
    // makes it usable again.
    hasher->started = 0;
    return rc;
}

// Computes H(H(data) || content), where data is what the hasher has taken so far. `output` holds
// the inner digest first and the final one afterwards, so it may be overwritten even when a later
// step fails. Arguments are not checked here; TvsFinalizeHasherWithAdditionalContent does that for
// its callers.
TvsResult TvsFinishWithAdditionalContent(TvsHasher* hasher, const std::uint8_t* content,
                                         std::uint32_t content_length, std::uint8_t* output,
                                         std::uint32_t output_length) {
    const TvsHasherOperations* ops = hasher->operations;
    TvsResult rc = ops->finalize(hasher, output, output_length);
    if (rc >= 0)
        rc = ops->reset(hasher);
    if (rc >= 0)
        rc = ops->update(hasher, output, output_length);
    if (rc >= 0)
        rc = ops->update(hasher, content, content_length);
    if (rc >= 0)
        rc = ops->finalize(hasher, output, output_length);
    if (rc >= 0)
        hasher->started = 0;
    return rc;
}

TvsResult TvsHasherSnapshot(const TvsHasher* hasher, std::uint8_t* output, std::uint32_t length) {
    if (!hasher)
        return tvsErrInvalidArgument;
    TvsHasher* clone = nullptr;
    // Finalising a clone gives the digest so far and leaves the original free to take more data.
    const TvsResult rc = hasher->operations->clone(hasher, &clone);
    if (rc != tvsOk)
        return rc;
    clone->started = hasher->started;
    const TvsResult result = TvsFinalizeHasher(clone, output, length);
    // Goes through the table because TvsFreeHasher would keep the clone if the library were not
    // initialised.
    clone->operations->free(clone);
    return result;
}

// Computes H(digest || content) and writes it over `digest`. Unlike
// TvsFinishWithAdditionalContent, it takes the first digest from the caller and drops whatever the
// hasher held.
TvsResult TvsRehashWithAdditionalContent(TvsHasher* hasher, const std::uint8_t* content,
                                         std::uint32_t content_length, std::uint8_t* digest,
                                         std::uint32_t digest_length) {
    TvsResult rc = TvsResetHasher(hasher);
    if (rc < 0)
        return rc;
    hasher->started = 1;
    rc = TvsUpdateHasher(hasher, digest, digest_length);
    if (rc >= 0)
        rc = TvsUpdateHasher(hasher, content, content_length);
    if (rc >= 0)
        rc = TvsFinalizeHasher(hasher, digest, digest_length);
    return rc;
}

namespace {

// The digest of a prefix octet (none when `prefix` is null) and `data`, into a new block.
TvsResult DigestParts(TvsHashAlgorithm algorithm, const std::uint8_t* prefix, const std::uint8_t* data,
                      std::uint32_t length, std::uint8_t** digest, std::uint32_t* digest_length) {
    if (!digest || !digest_length)
        return tvsErrInvalidArgument;
    TvsHasher* hasher = nullptr;
    TvsResult rc = TvsCreateHasher(algorithm, &hasher);
    if (rc < 0)
        return rc;
    // The prefix is hashed as if it stood before `data`, which saves copying both into one buffer.
    if (prefix)
        rc = TvsUpdateHasher(hasher, prefix, 1);
    if (rc >= 0)
        rc = TvsUpdateHasher(hasher, data, length);
    // From here on each exit has to free the hasher; the out parameters are set only on success.
    if (rc < 0) {
        TvsFreeHasher(hasher);
        return rc;
    }
    const std::uint32_t n = TvsGetHasherDigestLength(hasher);
    auto* out = static_cast<std::uint8_t*>(TvsAlloc(n));
    if (!out) {
        TvsFreeHasher(hasher);
        return tvsErrBadAlloc;
    }
    rc = TvsFinalizeHasher(hasher, out, n);
    TvsFreeHasher(hasher);
    if (rc < 0) {
        TvsFree(out);
        return rc;
    }
    *digest = out;
    *digest_length = n;
    return tvsOk;
}

} // namespace

TvsResult TvsDigestOf(TvsHashAlgorithm algorithm, const std::uint8_t* data, std::uint32_t length,
                      std::uint8_t** digest, std::uint32_t* digest_length) {
    return DigestParts(algorithm, nullptr, data, length, digest, digest_length);
}

TvsResult TvsDigestOfEncapsulatedContent(TvsHashAlgorithm algorithm, const TvsSlice* element,
                                         std::uint8_t** digest, std::uint32_t* digest_length) {
    TvsSlice type, content;
    if (!element || AsndReadEncapsulatedContentInfo(element, &type, &content) != tvsParseOk)
        return tvsErrInvalidFormat;
    // Gives the update a valid pointer when the content slice has none.
    static const std::uint8_t none = 0;
    return TvsDigestOf(algorithm, content.data ? content.data : &none, content.length, digest, digest_length);
}

TvsResult TvsDigestSignedAttributes(TvsHashAlgorithm algorithm, const TvsSlice* element,
                                    std::uint8_t** digest, std::uint32_t* digest_length) {
    if (!element || element->length == 0 || !element->data || element->data[0] != 0xA0)
        return tvsErrInvalidFormat;
    // CMS signs the attributes as a SET OF, though they are stored under the tag [0]. Only the tag
    // octet is replaced: A0 20 ... is hashed as 31 20 ..., with length and contents unchanged.
    static const std::uint8_t set_of = 0x31;
    return DigestParts(algorithm, &set_of, element->data + 1, element->length - 1, digest, digest_length);
}
