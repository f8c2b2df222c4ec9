// The object identifiers the core compares against, as DER content octets, and the two ways of
// matching them: exactly (AsndBlobEqual) and, for certificate purposes only, by prefix.
#pragma once

#include "tvs/tvs_list.h"
#include "tvs/tvs_types.h"

// A parsed AlgorithmIdentifier: the identifier's content octets and the whole parameters element
// (empty when the element is absent, which differs from an explicit NULL).
struct TvsAlgorithmIdentifier {
    TvsSlice identifier;
    TvsSlice parameters;
};

// GOST R 34.11-2012 (Streebog) digests.
extern const TvsSlice TvsOidGost3411_2012_256; // 1.2.643.7.1.1.2.2
extern const TvsSlice TvsOidGost3411_2012_512; // 1.2.643.7.1.1.2.3
// GOST R 34.10-2012 keys and signatures.
extern const TvsSlice TvsOidGost3410_2012_256;               // 1.2.643.7.1.1.1.1
extern const TvsSlice TvsOidGost3410_2012_512;               // 1.2.643.7.1.1.1.2
extern const TvsSlice TvsOidSignWithDigestGost3410_2012_256; // 1.2.643.7.1.1.3.2
extern const TvsSlice TvsOidSignWithDigestGost3410_2012_512; // 1.2.643.7.1.1.3.3
// Curves, GOST ids 1 to 7 in this order.
extern const TvsSlice TvsOidCryptoProParamSetA;        // 1.2.643.2.2.35.1
extern const TvsSlice TvsOidCryptoProParamSetB;        // 1.2.643.2.2.35.2
extern const TvsSlice TvsOidCryptoProParamSetC;        // 1.2.643.2.2.35.3
extern const TvsSlice TvsOidTc26Gost3410_2012_256SetA; // 1.2.643.7.1.2.1.1.1
extern const TvsSlice TvsOidTc26Gost3410_2012_512SetA; // 1.2.643.7.1.2.1.2.1
extern const TvsSlice TvsOidTc26Gost3410_2012_512SetB; // 1.2.643.7.1.2.1.2.2
extern const TvsSlice TvsOidTc26Gost3410_2012_512SetC; // 1.2.643.7.1.2.1.2.3
// Certificate extensions.
extern const TvsSlice TvsOidSubjectKeyIdentifier;   // 2.5.29.14
extern const TvsSlice TvsOidKeyUsage;               // 2.5.29.15
extern const TvsSlice TvsOidBasicConstraints;       // 2.5.29.19
extern const TvsSlice TvsOidCrlDistributionPoints;  // 2.5.29.31
extern const TvsSlice TvsOidAuthorityKeyIdentifier; // 2.5.29.35
extern const TvsSlice TvsOidExtKeyUsage;            // 2.5.29.37
// Extended key usages.
extern const TvsSlice TvsOidAnyExtendedKeyUsage; // 2.5.29.37.0
extern const TvsSlice TvsOidKpServerAuth;        // 1.3.6.1.5.5.7.3.1
extern const TvsSlice TvsOidKpClientAuth;        // 1.3.6.1.5.5.7.3.2
extern const TvsSlice TvsOidKpCodeSigning;       // 1.3.6.1.5.5.7.3.3
extern const TvsSlice TvsOidKpEmailProtection;   // 1.3.6.1.5.5.7.3.4
extern const TvsSlice TvsOidKpTimeStamping;      // 1.3.6.1.5.5.7.3.8
extern const TvsSlice TvsOidKpOcspSigning;       // 1.3.6.1.5.5.7.3.9
// CMS content types and attributes.
extern const TvsSlice TvsOidSignedData;         // 1.2.840.113549.1.7.2
extern const TvsSlice TvsOidContentType;        // 1.2.840.113549.1.9.3
extern const TvsSlice TvsOidMessageDigest;      // 1.2.840.113549.1.9.4
extern const TvsSlice TvsOidSigningTime;        // 1.2.840.113549.1.9.5
extern const TvsSlice TvsOidTstInfo;            // 1.2.840.113549.1.9.16.1.4
extern const TvsSlice TvsOidTimeStampTokenAttr; // 1.3.6.1.4.1.311.3.3.1
// The maker's identifiers, below its private arc P (tvs_maker_arc.h).
extern const TvsSlice TvsCertificatePurposeTlPublic;               // P.1800.1.1
extern const TvsSlice TvsCertificatePurposeCodeSign;               // P.1800.1.1.1
extern const TvsSlice TvsCertificatePurposeUpdateableBasesSign;    // P.1800.1.1.2
extern const TvsSlice TvsCertificatePurposeIpmSign;                // P.1800.1.1.4
extern const TvsSlice TvsCertificatePurposeProductUpdateIndexSign; // P.1800.1.1.5
extern const TvsSlice TvsCertificatePurposeVnqFeatureFlagsSign;    // P.1800.1.1.6
extern const TvsSlice TvsCertificatePurposeTlInternal;             // P.1800.1.2
extern const TvsSlice TvsCertificatePurposePisSign;                // P.1800.1.2.1
extern const TvsSlice TvsCertificatePurposeTestCertHolderSign;     // P.1800.1.2.2
extern const TvsSlice TvsCertificateExtensionCustomPurposes;       // P.1800.2.1
extern const TvsSlice TvsContentTypeEmbeddedSignature;             // P.1800.3.1
extern const TvsSlice TvsEncapsulatedContentTypeExternalSignature; // P.1800.3.2
extern const TvsSlice TvsEncapsulatedContentTypeEmbeddedSignature; // P.1800.3.3

// 1 when the candidate is at least as long as the pattern and begins with its bytes (purposes only:
// the requested purpose is the pattern).
int AsndBlobHasPrefix(const TvsSlice* pattern, const TvsSlice* candidate);
// 1 Streebog 256, 2 Streebog 512, 0 otherwise (exact match).
TvsHashAlgorithm TvsHashAlgorithmOfOid(const TvsSlice* identifier);
// As TvsHashAlgorithmOfOid, but 0 whenever parameters are present (a NULL parameter too) or for null.
TvsHashAlgorithm TvsHashAlgorithmOfAlgorithmIdentifier(const TvsAlgorithmIdentifier* algorithm);
// The GOST id 1 to 7 of a curve identifier, 0 for any other.
std::uint32_t TvsGostAlgorithmOfCurve(const TvsSlice* curve);
// The curve's default digest identifier: Streebog 256 for the three CryptoPro sets and the tc26
// 256-bit set A, Streebog 512 for the tc26 512-bit sets, null otherwise.
const TvsSlice* TvsDefaultDigestOfCurve(const TvsSlice* curve);
// 1 when an entry of `algorithms` (a list of TvsAlgorithmIdentifier) without parameters is the
// Streebog identifier of `hash`.
int TvsDigestAlgorithmListed(const TvsList* algorithms, TvsHashAlgorithm hash);
// 1 when neither has parameters and the signature identifier (signwithdigest or the bare key
// algorithm) has the digest's size.
int TvsSignatureAlgorithmMatchesDigest(const TvsAlgorithmIdentifier* digest,
                                       const TvsAlgorithmIdentifier* signature);
