/*
 * Holds the encoded object identifiers the component compares against and maps some of them to
 * hash ids, curve ids and default digests. Each identifier is a constant slice over static octets,
 * so lookups compare bytes and need no set-up or clean-up. The curve table drives two lookups: a
 * curve's slice gives a number from its position, and that number leads back to the row's digest.
 * The remaining functions judge whole algorithm identifiers and refuse or skip those that carry
 * parameters. Failures are reported through return values: 0, null or the invalid hash id.
 */
#include "tvs/tvs_oid.h"

#include "tvs/tvs_asn.h"
#include "tvs/tvs_maker_arc.h"

#include <cstring>

// Each identifier: its octets and the slice over them (external linkage, constant-initialised).
#define TVS_OID(name, ...)                                                                                   \
    static const std::uint8_t name##_octets[] = {__VA_ARGS__};                                               \
    extern const TvsSlice name = {name##_octets, sizeof(name##_octets)};

// The arguments are the trailing octets below a shared prefix, so related identifiers nest: the
// octets of TvsCertificatePurposeTlPublic (ending 0x01, 0x01) are a prefix of those of
// TvsCertificatePurposeCodeSign (ending 0x01, 0x01, 0x01).
#define TVS_MAKER_OID(name, ...) TVS_OID(name, TVS_MAKER_ARC_OCTETS, 0x8E, 0x08, __VA_ARGS__)

// The arrays hold the content octets alone, without the DER tag and length, so a slice compared
// with them must be cut the same way.
TVS_OID(TvsOidGost3411_2012_256, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x01, 0x02, 0x02)
TVS_OID(TvsOidGost3411_2012_512, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x01, 0x02, 0x03)
TVS_OID(TvsOidGost3410_2012_256, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x01, 0x01, 0x01)
TVS_OID(TvsOidGost3410_2012_512, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x01, 0x01, 0x02)
TVS_OID(TvsOidSignWithDigestGost3410_2012_256, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x01, 0x03, 0x02)
TVS_OID(TvsOidSignWithDigestGost3410_2012_512, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x01, 0x03, 0x03)
TVS_OID(TvsOidCryptoProParamSetA, 0x2A, 0x85, 0x03, 0x02, 0x02, 0x23, 0x01)
TVS_OID(TvsOidCryptoProParamSetB, 0x2A, 0x85, 0x03, 0x02, 0x02, 0x23, 0x02)
TVS_OID(TvsOidCryptoProParamSetC, 0x2A, 0x85, 0x03, 0x02, 0x02, 0x23, 0x03)
TVS_OID(TvsOidTc26Gost3410_2012_256SetA, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x02, 0x01, 0x01, 0x01)
TVS_OID(TvsOidTc26Gost3410_2012_512SetA, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x02, 0x01, 0x02, 0x01)
TVS_OID(TvsOidTc26Gost3410_2012_512SetB, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x02, 0x01, 0x02, 0x02)
TVS_OID(TvsOidTc26Gost3410_2012_512SetC, 0x2A, 0x85, 0x03, 0x07, 0x01, 0x02, 0x01, 0x02, 0x03)
TVS_OID(TvsOidSubjectKeyIdentifier, 0x55, 0x1D, 0x0E)
TVS_OID(TvsOidKeyUsage, 0x55, 0x1D, 0x0F)
TVS_OID(TvsOidBasicConstraints, 0x55, 0x1D, 0x13)
TVS_OID(TvsOidCrlDistributionPoints, 0x55, 0x1D, 0x1F)
TVS_OID(TvsOidAuthorityKeyIdentifier, 0x55, 0x1D, 0x23)
TVS_OID(TvsOidExtKeyUsage, 0x55, 0x1D, 0x25)
TVS_OID(TvsOidAnyExtendedKeyUsage, 0x55, 0x1D, 0x25, 0x00)
TVS_OID(TvsOidKpServerAuth, 0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x01)
TVS_OID(TvsOidKpClientAuth, 0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x02)
TVS_OID(TvsOidKpCodeSigning, 0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x03)
TVS_OID(TvsOidKpEmailProtection, 0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x04)
TVS_OID(TvsOidKpTimeStamping, 0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x08)
TVS_OID(TvsOidKpOcspSigning, 0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x09)
TVS_OID(TvsOidSignedData, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02)
TVS_OID(TvsOidContentType, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x03)
TVS_OID(TvsOidMessageDigest, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x04)
TVS_OID(TvsOidSigningTime, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x05)
TVS_OID(TvsOidTstInfo, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x10, 0x01, 0x04)
TVS_OID(TvsOidTimeStampTokenAttr, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x03, 0x03, 0x01)
TVS_MAKER_OID(TvsCertificatePurposeTlPublic, 0x01, 0x01)
TVS_MAKER_OID(TvsCertificatePurposeCodeSign, 0x01, 0x01, 0x01)
TVS_MAKER_OID(TvsCertificatePurposeUpdateableBasesSign, 0x01, 0x01, 0x02)
TVS_MAKER_OID(TvsCertificatePurposeIpmSign, 0x01, 0x01, 0x04)
TVS_MAKER_OID(TvsCertificatePurposeProductUpdateIndexSign, 0x01, 0x01, 0x05)
TVS_MAKER_OID(TvsCertificatePurposeVnqFeatureFlagsSign, 0x01, 0x01, 0x06)
TVS_MAKER_OID(TvsCertificatePurposeTlInternal, 0x01, 0x02)
TVS_MAKER_OID(TvsCertificatePurposePisSign, 0x01, 0x02, 0x01)
TVS_MAKER_OID(TvsCertificatePurposeTestCertHolderSign, 0x01, 0x02, 0x02)
TVS_MAKER_OID(TvsCertificateExtensionCustomPurposes, 0x02, 0x01)
TVS_MAKER_OID(TvsContentTypeEmbeddedSignature, 0x03, 0x01)
TVS_MAKER_OID(TvsEncapsulatedContentTypeExternalSignature, 0x03, 0x02)
TVS_MAKER_OID(TvsEncapsulatedContentTypeEmbeddedSignature, 0x03, 0x03)

namespace {

// The curves in GOST id order, each with its default digest.
struct Curve {
    const TvsSlice* oid;
    const TvsSlice* digest;
};
// The row position is part of the contract: TvsGostAlgorithmOfCurve returns index + 1. Inserting
// or reordering rows renumbers the curves after that point. The 256-bit curves pair with the
// 256-bit digest and the 512-bit ones with the 512-bit digest.
const Curve curves[] = {
    {&TvsOidCryptoProParamSetA, &TvsOidGost3411_2012_256},
    {&TvsOidCryptoProParamSetB, &TvsOidGost3411_2012_256},
    {&TvsOidCryptoProParamSetC, &TvsOidGost3411_2012_256},
    {&TvsOidTc26Gost3410_2012_256SetA, &TvsOidGost3411_2012_256},
    {&TvsOidTc26Gost3410_2012_512SetA, &TvsOidGost3411_2012_512},
    {&TvsOidTc26Gost3410_2012_512SetB, &TvsOidGost3411_2012_512},
    {&TvsOidTc26Gost3410_2012_512SetC, &TvsOidGost3411_2012_512},
};

} // namespace

// Compares octets from the start of the candidate; equal slices match too. A null slice or a
// candidate shorter than the pattern gives 0.
int AsndBlobHasPrefix(const TvsSlice* pattern, const TvsSlice* candidate) {
    if (!pattern || !candidate || candidate->length < pattern->length)
        return 0;
    // An empty pattern matches any candidate, and testing its length first keeps its possibly null
    // data pointer away from memcmp.
    return pattern->length == 0 || std::memcmp(candidate->data, pattern->data, pattern->length) == 0;
}

TvsHashAlgorithm TvsHashAlgorithmOfOid(const TvsSlice* identifier) {
    if (AsndSliceEqual(identifier, TvsOidGost3411_2012_256))
        return tvsGost3411_2012_256;
    if (AsndSliceEqual(identifier, TvsOidGost3411_2012_512))
        return tvsGost3411_2012_512;
    // An identifier that is neither digest, including a signature algorithm's, ends here, so
    // callers must test for the invalid id.
    return tvsHashAlgorithmInvalid;
}

// Adds the parameter rule to TvsHashAlgorithmOfOid: an identifier with non-empty parameters is
// invalid even when its octets name a known digest.
TvsHashAlgorithm TvsHashAlgorithmOfAlgorithmIdentifier(const TvsAlgorithmIdentifier* algorithm) {
    if (!algorithm || algorithm->parameters.length != 0)
        return tvsHashAlgorithmInvalid;
    return TvsHashAlgorithmOfOid(&algorithm->identifier);
}

// The id is the row index plus one, which leaves 0 free to mean an unknown curve.
// TvsOidTc26Gost3410_2012_256SetA sits at index 3 and gives 4.
std::uint32_t TvsGostAlgorithmOfCurve(const TvsSlice* curve) {
    for (std::uint32_t i = 0; i < sizeof(curves) / sizeof(curves[0]); ++i)
        if (AsndSliceEqual(curve, *curves[i].oid))
            return i + 1;
    return 0;
}

const TvsSlice* TvsDefaultDigestOfCurve(const TvsSlice* curve) {
    const std::uint32_t id = TvsGostAlgorithmOfCurve(curve);
    // Undoes the + 1 of the id: id 5 reads curves[4], whose digest is the 512-bit one. The test
    // for 0 is needed because id - 1 would otherwise wrap to a huge index. The result points to a
    // static slice, which the caller must not free.
    return id ? curves[id - 1].digest : nullptr;
}

// Tells whether the list names the digest `hash` at least once. A null list counts as one that
// does not.
int TvsDigestAlgorithmListed(const TvsList* algorithms, TvsHashAlgorithm hash) {
    if (!algorithms)
        return 0;
    for (const TvsListNode* n = TvsListFirst(algorithms); n != TvsListEnd(algorithms); n = n->next) {
        const auto* entry = static_cast<const TvsAlgorithmIdentifier*>(n->element);
        // An unusable entry is passed over rather than failing the search, so a later well-formed
        // entry can still match.
        if (!entry || entry->parameters.length != 0)
            continue;
        TvsHashAlgorithm id = tvsHashAlgorithmInvalid;
        if (AsndSliceEqual(&entry->identifier, TvsOidGost3411_2012_256))
            id = tvsGost3411_2012_256;
        else if (AsndSliceEqual(&entry->identifier, TvsOidGost3411_2012_512))
            id = tvsGost3411_2012_512;
        // Without the first test, a caller passing tvsHashAlgorithmInvalid would match any entry
        // with an unrecognised identifier.
        if (id != tvsHashAlgorithmInvalid && id == hash)
            return 1;
    }
    return 0;
}

// Checks that the digest and signature algorithms belong to the same size. The signature may be
// named by the combined signature-with-digest identifier or by the bare key algorithm; either one
// demands the digest of its own length, so a 512-bit signature with a 256-bit digest gives 0.
int TvsSignatureAlgorithmMatchesDigest(const TvsAlgorithmIdentifier* digest,
                                       const TvsAlgorithmIdentifier* signature) {
    if (!digest || !signature || digest->parameters.length != 0 || signature->parameters.length != 0)
        return 0;
    const TvsSlice* s = &signature->identifier;
    if (AsndSliceEqual(s, TvsOidSignWithDigestGost3410_2012_256) ||
        AsndSliceEqual(s, TvsOidGost3410_2012_256))
        return AsndSliceEqual(&digest->identifier, TvsOidGost3411_2012_256);
    if (AsndSliceEqual(s, TvsOidSignWithDigestGost3410_2012_512) ||
        AsndSliceEqual(s, TvsOidGost3410_2012_512))
        return AsndSliceEqual(&digest->identifier, TvsOidGost3411_2012_512);
    // A signature algorithm outside the four known identifiers matches no digest.
    return 0;
}
