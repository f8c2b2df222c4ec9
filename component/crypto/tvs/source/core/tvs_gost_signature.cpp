/*
 * Checks GOST signatures of certificates and signers, translating ids, lengths and encodings into
 * what the kit takes. Both high-level checks read the key and its parameters from ASN.1, derive
 * curve and digest algorithm from them, and end in TvsVerifyGostSignatureReversed, which turns the
 * stored value round and passes it to TvsVerifyGostSignature. The certificate check hashes the
 * signed part itself, while the signer check takes a finished digest.
 */
#include "tvs/tvs_gost_signature.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_hasher.h"
#include "tvs_gost_kit.h"

namespace {

// The kit's parameter set of a GOST id (0 for none).
std::uint32_t ParameterSet(std::uint32_t gost_id) {
    // Ids count from 1, so id 5 gives sets[4] = 100. The result 0 matches no curve, which
    // TvsVerifyGostSignature reports as tvsErrInvalidArgument.
    static const std::uint32_t sets[] = {1, 2, 3, 4, 100, 101, 102};
    return gost_id >= 1 && gost_id <= 7 ? sets[gost_id - 1] : 0;
}

// The digest identifier of GOST key parameters: the one they name, or the curve's default.
const TvsSlice* DigestOfParameters(const TvsSlice& curve, const TvsSlice& digest) {
    // The result may point at the caller's `digest`, which has to outlive it; callers also test it
    // for null.
    return digest.length ? &digest : TvsDefaultDigestOfCurve(&curve);
}

} // namespace

TvsResult TvsVerifyGostSignature(std::uint32_t gost_id, const std::uint8_t* signature,
                                 std::uint32_t signature_length, const std::uint8_t* digest,
                                 std::uint32_t digest_length, const std::uint8_t* key,
                                 std::uint32_t key_length) {
    std::uint32_t n = 0;
    const char* curve = TvsKitCurveName(ParameterSet(gost_id), &n);
    if (!curve)
        return tvsErrInvalidArgument;
    // The key length must fit the curve: 64 bytes for n = 32, 128 for n = 64.
    if (!key || key_length != 2 * n)
        return tvsErrCryptoLib;
    // A signature value is exactly r and s of the coordinate length; any other length is a wrong
    // signature, refused before the primitives would read past it.
    if (!signature || signature_length != 2 * n)
        return tvsErrInvalidSignature;
    return TvsKitVerify(curve, n, signature, digest, digest_length, key);
}

TvsResult TvsVerifyGostSignatureReversed(std::uint32_t gost_id, const std::uint8_t* signature,
                                         std::uint32_t signature_length, const std::uint8_t* digest,
                                         std::uint32_t digest_length, const std::uint8_t* key,
                                         std::uint32_t key_length) {
    if (!signature || !digest || !key || signature_length == 0 || digest_length == 0 || key_length == 0 ||
        gost_id < 1 || gost_id > 7)
        return tvsErrInvalidArgument;
    auto* reversed = static_cast<std::uint8_t*>(TvsAlloc(signature_length));
    if (!reversed)
        return tvsErrBadAlloc;
    // Reversing the whole value both swaps the halves and turns the byte order of each: big-endian
    // s || r becomes little-endian r || s. For 64 bytes, byte 0 comes from byte 63.
    for (std::uint32_t i = 0; i < signature_length; ++i)
        reversed[i] = signature[signature_length - 1 - i];
    const TvsResult rc =
        TvsVerifyGostSignature(gost_id, reversed, signature_length, digest, digest_length, key, key_length);
    TvsFree(reversed);
    return rc;
}

TvsResult TvsVerifyCertificateSignature(const TvsCertificateRecord* issuer,
                                        const TvsCertificateRecord* subject) {
    if (!issuer || !subject)
        return tvsErrInvalidArgument;
    TvsSlice curve, digest_oid, key;
    // The issuer's key made the signature, so curve and digest come from its parameters, not from
    // the subject.
    if (AsndReadGostKeyParameters(&issuer->public_key_algorithm.parameters, &curve, &digest_oid) !=
        tvsParseOk)
        return tvsErrInvalidFormat;
    const TvsSlice* digest_identifier = DigestOfParameters(curve, digest_oid);
    const TvsHashAlgorithm hash = digest_identifier ? TvsHashAlgorithmOfOid(digest_identifier) : 0;
    const std::uint32_t gost_id = TvsGostAlgorithmOfCurve(&curve);
    if (hash == tvsHashAlgorithmInvalid || gost_id == 0 ||
        AsndReadGostPublicKey(&issuer->public_key, &key) != tvsParseOk)
        return tvsErrInvalidFormat;
    const TvsSlice& value = subject->signature_value;
    // A BIT STRING starts with its count of unused bits, which must be 0 because a signature is
    // whole bytes.
    if (value.length == 0 || value.data[0] != 0)
        return tvsErrInvalidSignature;
    std::uint8_t* digest = nullptr;
    std::uint32_t digest_length = 0;
    TvsResult rc =
        TvsDigestOf(hash, subject->signed_part.data, subject->signed_part.length, &digest, &digest_length);
    if (rc < 0)
        return rc;
    // Of a 65-byte value, 64 bytes go on to the check. A lone octet is handled here because the
    // callee would answer an empty signature with tvsErrInvalidArgument.
    if (value.length == 1)
        rc = tvsErrInvalidSignature; // nothing after the unused-bits octet
    else
        rc = TvsVerifyGostSignatureReversed(gost_id, value.data + 1, value.length - 1, digest, digest_length,
                                            key.data, key.length);
    TvsFree(digest);
    return rc;
}

TvsResult TvsVerifySignerSignature(const TvsSlice* signature, const TvsSlice* digest_algorithm,
                                   const TvsSlice* message_digest, const TvsSlice* public_key,
                                   const TvsSlice* key_parameters) {
    if (!signature || !digest_algorithm || !message_digest || !public_key || !key_parameters)
        return tvsErrInvalidArgument;
    TvsSlice key, curve, digest_oid;
    if (AsndReadGostPublicKey(public_key, &key) != tvsParseOk ||
        AsndReadGostKeyParameters(key_parameters, &curve, &digest_oid) != tvsParseOk)
        return tvsErrInvalidFormat;
    const TvsSlice* digest_identifier = DigestOfParameters(curve, digest_oid);
    const std::uint32_t gost_id = TvsGostAlgorithmOfCurve(&curve);
    // The signer has to name the very digest the key is bound to; a mismatch counts as an invalid
    // signature, not as a format error.
    if (!digest_identifier ||
        !AsndBlobEqual(digest_algorithm, digest_identifier->data, digest_identifier->length) || gost_id == 0)
        return tvsErrInvalidSignature;
    // The message digest is used as given; an empty one gives tvsErrInvalidArgument.
    return TvsVerifyGostSignatureReversed(gost_id, signature->data, signature->length, message_digest->data,
                                          message_digest->length, key.data, key.length);
}
