/*
 * Checks the object identifier table and the lookups built on it. The expected encodings are
 * produced from dotted text by a separate DER writer, so the table is not compared with itself.
 * The remaining tests cover purpose matching by prefix, the mapping from curves to algorithm
 * numbers and default digests, and the pairing of digest and signature algorithms. An algorithm
 * identifier that carries parameters, even a DER NULL, is not accepted as a digest.
 */
#include "tvs/tvs_oid.h"

#include "der_writer.h"
#include "tvs/tvs_maker_arc.h"
#include "tvs_test_support.h"

#include <string>

namespace {

using tvs_test::Bytes;

// The content octets of a dotted identifier, from the fixture generator's own DER writer.
Bytes Octets(const std::string& dotted) {
    return tvs_fixture::OidContent(dotted);
}

std::string Maker(const std::string& suffix) {
    // The arc 1800 takes two octets in base 128: 14 * 128 + 8, encoded as 8e 08.
    return std::string(TVS_MAKER_ARC_TEXT) + ".1800." + suffix;
}

TEST(TvsOid, TheTableHoldsTheEncodingsOfItsIdentifiers) {
    // Each row pairs a table entry with its dotted form, so a new identifier needs a row here to
    // be checked. Arcs above 127 span several octets: 643 is 5 * 128 + 3, encoded as 85 03.
    const struct {
        const TvsSlice* oid;
        std::string dotted;
    } rows[] = {
        {&TvsOidGost3411_2012_256, "1.2.643.7.1.1.2.2"},
        {&TvsOidGost3411_2012_512, "1.2.643.7.1.1.2.3"},
        {&TvsOidGost3410_2012_256, "1.2.643.7.1.1.1.1"},
        {&TvsOidGost3410_2012_512, "1.2.643.7.1.1.1.2"},
        {&TvsOidSignWithDigestGost3410_2012_256, "1.2.643.7.1.1.3.2"},
        {&TvsOidSignWithDigestGost3410_2012_512, "1.2.643.7.1.1.3.3"},
        {&TvsOidCryptoProParamSetA, "1.2.643.2.2.35.1"},
        {&TvsOidCryptoProParamSetB, "1.2.643.2.2.35.2"},
        {&TvsOidCryptoProParamSetC, "1.2.643.2.2.35.3"},
        {&TvsOidTc26Gost3410_2012_256SetA, "1.2.643.7.1.2.1.1.1"},
        {&TvsOidTc26Gost3410_2012_512SetA, "1.2.643.7.1.2.1.2.1"},
        {&TvsOidTc26Gost3410_2012_512SetB, "1.2.643.7.1.2.1.2.2"},
        {&TvsOidTc26Gost3410_2012_512SetC, "1.2.643.7.1.2.1.2.3"},
        {&TvsOidSubjectKeyIdentifier, "2.5.29.14"},
        {&TvsOidKeyUsage, "2.5.29.15"},
        {&TvsOidBasicConstraints, "2.5.29.19"},
        {&TvsOidCrlDistributionPoints, "2.5.29.31"},
        {&TvsOidAuthorityKeyIdentifier, "2.5.29.35"},
        {&TvsOidExtKeyUsage, "2.5.29.37"},
        {&TvsOidAnyExtendedKeyUsage, "2.5.29.37.0"},
        {&TvsOidKpServerAuth, "1.3.6.1.5.5.7.3.1"},
        {&TvsOidKpClientAuth, "1.3.6.1.5.5.7.3.2"},
        {&TvsOidKpCodeSigning, "1.3.6.1.5.5.7.3.3"},
        {&TvsOidKpEmailProtection, "1.3.6.1.5.5.7.3.4"},
        {&TvsOidKpTimeStamping, "1.3.6.1.5.5.7.3.8"},
        {&TvsOidKpOcspSigning, "1.3.6.1.5.5.7.3.9"},
        {&TvsOidSignedData, "1.2.840.113549.1.7.2"},
        {&TvsOidContentType, "1.2.840.113549.1.9.3"},
        {&TvsOidMessageDigest, "1.2.840.113549.1.9.4"},
        {&TvsOidSigningTime, "1.2.840.113549.1.9.5"},
        {&TvsOidTstInfo, "1.2.840.113549.1.9.16.1.4"},
        {&TvsOidTimeStampTokenAttr, "1.3.6.1.4.1.311.3.3.1"},
        {&TvsCertificatePurposeTlPublic, Maker("1.1")},
        {&TvsCertificatePurposeCodeSign, Maker("1.1.1")},
        {&TvsCertificatePurposeUpdateableBasesSign, Maker("1.1.2")},
        {&TvsCertificatePurposeIpmSign, Maker("1.1.4")},
        {&TvsCertificatePurposeProductUpdateIndexSign, Maker("1.1.5")},
        {&TvsCertificatePurposeVnqFeatureFlagsSign, Maker("1.1.6")},
        {&TvsCertificatePurposeTlInternal, Maker("1.2")},
        {&TvsCertificatePurposePisSign, Maker("1.2.1")},
        {&TvsCertificatePurposeTestCertHolderSign, Maker("1.2.2")},
        {&TvsCertificateExtensionCustomPurposes, Maker("2.1")},
        {&TvsContentTypeEmbeddedSignature, Maker("3.1")},
        {&TvsEncapsulatedContentTypeExternalSignature, Maker("3.2")},
        {&TvsEncapsulatedContentTypeEmbeddedSignature, Maker("3.3")},
    };
    // Comparing hex text covers length and content together, and a failure prints both encodings
    // next to the dotted name.
    for (const auto& r : rows)
        EXPECT_EQ(tvs_test::ToHex(r.oid->data, r.oid->length), tvs_test::ToHex(Octets(r.dotted))) << r.dotted;
}

TEST(TvsOid, PurposesMatchByPrefixWithTheRequestedOneAsPattern) {
    const TvsSlice* public_arc = &TvsCertificatePurposeTlPublic;
    const TvsSlice* index_sign = &TvsCertificatePurposeProductUpdateIndexSign;
    // The first argument is the prefix and the second the value tested. Suffix 1.1 is the start of
    // 1.1.5, so the broader purpose matches the narrower one.
    EXPECT_TRUE(AsndBlobHasPrefix(public_arc, index_sign));
    // Swapped, the pattern is longer than the value and cannot match, so the order of the
    // arguments matters.
    EXPECT_FALSE(AsndBlobHasPrefix(index_sign, public_arc));
    EXPECT_TRUE(AsndBlobHasPrefix(index_sign, index_sign));
    // Suffix 1.2 differs from 1.1.5 in its second arc; being shorter is not enough to match.
    EXPECT_FALSE(AsndBlobHasPrefix(&TvsCertificatePurposeTlInternal, index_sign));
}

TEST(TvsOid, CurvesGiveTheirGostIdAndDefaultDigest) {
    // The last two rows are identifiers the lookup must not know: they give id 0 and no digest.
    // The final one differs from the curve with id 4 only in its last arc, so a prefix match would
    // not do.
    const struct {
        const char* dotted;
        std::uint32_t id;
        const TvsSlice* digest;
    } rows[] = {
        {"1.2.643.2.2.35.1", 1, &TvsOidGost3411_2012_256},
        {"1.2.643.2.2.35.2", 2, &TvsOidGost3411_2012_256},
        {"1.2.643.2.2.35.3", 3, &TvsOidGost3411_2012_256},
        {"1.2.643.7.1.2.1.1.1", 4, &TvsOidGost3411_2012_256},
        {"1.2.643.7.1.2.1.2.1", 5, &TvsOidGost3411_2012_512},
        {"1.2.643.7.1.2.1.2.2", 6, &TvsOidGost3411_2012_512},
        {"1.2.643.7.1.2.1.2.3", 7, &TvsOidGost3411_2012_512},
        {"1.2.643.2.2.36.0", 0, nullptr},
        {"1.2.643.7.1.2.1.1.2", 0, nullptr},
    };
    for (const auto& r : rows) {
        const Bytes o = Octets(r.dotted);
        const TvsSlice s = tvs_test::Slice(o);
        EXPECT_EQ(TvsGostAlgorithmOfCurve(&s), r.id) << r.dotted;
        // This compares addresses, not content: the function has to return the table's own slice,
        // and a copy with equal bytes would fail.
        EXPECT_EQ(TvsDefaultDigestOfCurve(&s), r.digest) << r.dotted;
    }
}

TEST(TvsOid, AlgorithmIdentifiersWithParametersGiveNoHashId) {
    // The DER encoding of NULL: tag 05, length 0. It is two octets of parameters, unlike the empty
    // slice used for the bare identifiers.
    static const std::uint8_t null_parameter[] = {0x05, 0x00};
    const TvsAlgorithmIdentifier bare256{TvsOidGost3411_2012_256, {}};
    const TvsAlgorithmIdentifier bare512{TvsOidGost3411_2012_512, {}};
    const TvsAlgorithmIdentifier null256{TvsOidGost3411_2012_256, {null_parameter, 2}};
    const TvsAlgorithmIdentifier other{TvsOidKpServerAuth, {}};
    EXPECT_EQ(TvsHashAlgorithmOfAlgorithmIdentifier(&bare256), tvsGost3411_2012_256);
    EXPECT_EQ(TvsHashAlgorithmOfAlgorithmIdentifier(&bare512), tvsGost3411_2012_512);
    EXPECT_EQ(TvsHashAlgorithmOfAlgorithmIdentifier(&null256), tvsHashAlgorithmInvalid);
    EXPECT_EQ(TvsHashAlgorithmOfAlgorithmIdentifier(&other), tvsHashAlgorithmInvalid);
    // A null identifier is answered with the invalid algorithm, so callers need no check of their
    // own.
    EXPECT_EQ(TvsHashAlgorithmOfAlgorithmIdentifier(nullptr), tvsHashAlgorithmInvalid);
    EXPECT_EQ(TvsHashAlgorithmOfOid(&TvsOidGost3411_2012_512), tvsGost3411_2012_512);

    TvsList* list = nullptr;
    // No release function is given because the entries are elements of a local array.
    ASSERT_EQ(TvsListCreate(&list, nullptr), 0);
    TvsAlgorithmIdentifier entries[] = {null256, other, bare512};
    // The loop variable must be a reference: with a copy, the same temporary address would be
    // appended three times.
    for (auto& e : entries)
        ASSERT_EQ(TvsListAppend(list, &e), 0);
    EXPECT_FALSE(TvsDigestAlgorithmListed(list, tvsGost3411_2012_256)) << "a NULL parameter is not listed";
    EXPECT_TRUE(TvsDigestAlgorithmListed(list, tvsGost3411_2012_512));
    // Two entries of this list convert to the invalid algorithm themselves. Comparing converted
    // values alone would report it as listed, so it has to be excluded.
    EXPECT_FALSE(TvsDigestAlgorithmListed(list, tvsHashAlgorithmInvalid));
    TvsListFree(list);
}

TEST(TvsOid, SignatureAlgorithmsMatchTheirDigestSize) {
    static const std::uint8_t null_parameter[] = {0x05, 0x00};
    const TvsAlgorithmIdentifier d256{TvsOidGost3411_2012_256, {}};
    const TvsAlgorithmIdentifier d512{TvsOidGost3411_2012_512, {}};
    const TvsAlgorithmIdentifier d256null{TvsOidGost3411_2012_256, {null_parameter, 2}};
    // A signature may be named by the combined signature and digest identifier (s256, s512) or by
    // the bare key algorithm (k256, k512). Both forms are accepted when their size equals that of
    // the digest.
    const TvsAlgorithmIdentifier s256{TvsOidSignWithDigestGost3410_2012_256, {}};
    const TvsAlgorithmIdentifier k256{TvsOidGost3410_2012_256, {}};
    const TvsAlgorithmIdentifier s512{TvsOidSignWithDigestGost3410_2012_512, {}};
    const TvsAlgorithmIdentifier k512{TvsOidGost3410_2012_512, {}};
    EXPECT_TRUE(TvsSignatureAlgorithmMatchesDigest(&d256, &s256));
    EXPECT_TRUE(TvsSignatureAlgorithmMatchesDigest(&d256, &k256));
    EXPECT_TRUE(TvsSignatureAlgorithmMatchesDigest(&d512, &s512));
    EXPECT_TRUE(TvsSignatureAlgorithmMatchesDigest(&d512, &k512));
    EXPECT_FALSE(TvsSignatureAlgorithmMatchesDigest(&d256, &k512));
    EXPECT_FALSE(TvsSignatureAlgorithmMatchesDigest(&d512, &s256));
    // The sizes agree here, and d256 without the parameter matches s256 above, so the NULL
    // parameter alone causes the refusal.
    EXPECT_FALSE(TvsSignatureAlgorithmMatchesDigest(&d256null, &s256));
}

} // namespace
