// The CMS readers over crafted DER: the exact forms they take and the ones they refuse.
#include "tvs/tvs_asn.h"
#include "tvs/tvs_cms.h"

#include "cms_writer.h"
#include "der_writer.h"
#include "tvs_test_support.h"

namespace {

using namespace tvs_fixture;
using tvs_test::Slice;

// Shared by the tests below; the 256 selects the digest size in the writer helper.
const Bytes sha = DigestAlgorithm(256);
const Bytes encapsulated = Sequence({Oid("1.2.3"), Explicit(0, OctetString(Text("content")))});

// The tail comes after the signature, where unsigned attributes belong. Signed attributes sit
// before the signature algorithm and cannot be passed this way, so a test that needs them writes
// out the whole SEQUENCE.
Bytes SignerInfo(const Bytes& sid, const Bytes& tail = {}) {
    return Sequence(
        {Integer(3), sid, sha, Sequence({Oid("1.2.643.7.1.1.3.2")}), OctetString(Bytes(64, 1)), tail});
}

// Clears the result first, so values from an earlier read cannot satisfy a later check. The slices
// it fills point into der, so the caller must keep those bytes alive to look at them.
int ReadSignerInfo(const Bytes& der, TvsSignerInfo* out) {
    *out = TvsSignerInfo{};
    const TvsSlice s = Slice(der);
    return AsndReadSignerInfo(&s, out);
}

TEST(TvsCmsReader, ReadsSignedDataIntoItsRecord) {
    // A real certificate is needed here, since the loader rejects content in [0] that does not
    // parse as one.
    const Bytes certificate = tvs_test::Fixture("pki/root.der");
    const Bytes signer = SignerInfo(Explicit(0, OctetString({1, 2, 3})));
    // All optional parts are present, in the order of the format: certificates in [0], revocation
    // data in [1], then the signers. The [1] content is just a small SEQUENCE, so the load does
    // not depend on it being a real list.
    const Bytes der =
        Sequence({Integer(3), Set({sha, DigestAlgorithm(512)}), encapsulated, Explicit(0, certificate),
                  Explicit(1, Sequence({Integer(1)})), Set({signer, signer})});
    TvsSignedData sd{};
    const TvsSlice s = Slice(der);
    ASSERT_EQ(TvsSignedDataLoad(&sd, &s), 0);
    EXPECT_EQ(sd.digest_algorithms->count, 2u);
    EXPECT_EQ(sd.certificates->count, 1u);
    EXPECT_EQ(sd.signer_infos->count, 2u);
    // The encapsulated content is kept with its header, as the comparison is with the entire
    // element.
    EXPECT_EQ(Bytes(sd.encap_content_info.data, sd.encap_content_info.data + sd.encap_content_info.length),
              encapsulated);
    TvsSignedDataRelease(&sd);

    // Each row breaks one rule, so a wrong status points at the check concerned.
    const Bytes rows[] = {
        Sequence({Integer(3), Set({}), encapsulated, Set({}), Integer(0)}), // trailing element
        Sequence({IntegerBytes({0xFF}), Set({}), encapsulated, Set({})}),   // negative version
        Sequence({Integer(3), Set({Null()}), encapsulated, Set({})}),       // no AlgorithmIdentifier
        Sequence({Integer(3), Set({}), encapsulated, Explicit(0, Text("xx")), Set({})}), // no certificate
        Sequence({Integer(3), Set({}), encapsulated, Set({Sequence({Integer(3)})})}),    // no SignerInfo
        Concat({Sequence({Integer(3), Set({}), encapsulated, Set({})}), Bytes{0}}),      // a byte after it
    };
    for (const Bytes& row : rows) {
        TvsSignedData bad{};
        const TvsSlice b = Slice(row);
        EXPECT_EQ(TvsSignedDataLoad(&bad, &b), tvsErrInvalidFormat) << tvs_test::ToHex(row);
        // Release also follows a failed load, because lists may have been created before the error
        // was met. Starting from a zeroed record makes this valid.
        TvsSignedDataRelease(&bad);
    }
    // Empty SETs are allowed.
    const Bytes empty = Sequence({Integer(3), Set({}), encapsulated, Set({})});
    TvsSignedData none{};
    const TvsSlice e = Slice(empty);
    EXPECT_EQ(TvsSignedDataLoad(&none, &e), 0);
    TvsSignedDataRelease(&none);
}

TEST(TvsCmsReader, NamesASignerOnlyByKeyIdentifier) {
    TvsSignerInfo si;
    const Bytes named = SignerInfo(Explicit(0, OctetString({9, 8})));
    ASSERT_EQ(ReadSignerInfo(named, &si), tvsParseOk);
    // The slice holds the octets inside the OCTET STRING, without the [0] wrapper or the inner
    // header.
    EXPECT_EQ(Bytes(si.subject_key_identifier.data, si.subject_key_identifier.data + 2), (Bytes{9, 8}));
    // Issuer and serial number: read, not kept.
    ASSERT_EQ(ReadSignerInfo(SignerInfo(Sequence({Name("issuer"), Integer(5)})), &si), tvsParseOk);
    // Length 0 is how a caller notices that the signer was named in the other way and has no key
    // identifier.
    EXPECT_EQ(si.subject_key_identifier.length, 0u);
    // RFC 5652's implicit [0], extra elements and wrong shapes are refused.
    for (const Bytes& sid : {Tlv(0x80, {9, 8}), Explicit(0, Concat({OctetString({9}), OctetString({8})})),
                             Sequence({Name("issuer"), Integer(5), Integer(6)}), Sequence({Name("issuer")})})
        EXPECT_EQ(ReadSignerInfo(SignerInfo(sid), &si), tvsParseMalformed) << tvs_test::ToHex(sid);
    // Signed and unsigned attributes are kept whole.
    const Bytes attributes = Tlv(0xA1, Sequence({Oid("1.2"), Set({Integer(1)})}));
    // Signed attributes go between the digest algorithm and the signature algorithm, unsigned ones
    // after the signature. The tags A0 and A1 tell them apart.
    const Bytes der =
        Sequence({Integer(3), Explicit(0, OctetString({1})), sha, Tlv(0xA0, Sequence({Oid("1.3"), Set({})})),
                  Sequence({Oid("1.2.643.7.1.1.3.2")}), OctetString({7}), attributes});
    ASSERT_EQ(ReadSignerInfo(der, &si), tvsParseOk);
    EXPECT_EQ(si.signed_attributes.data[0], 0xA0);
    EXPECT_EQ(Bytes(si.unsigned_attributes.data, si.unsigned_attributes.data + si.unsigned_attributes.length),
              attributes);
}

TEST(TvsCmsReader, LoadsAttributesOfTheirExactForm) {
    const Bytes one = Sequence({Oid("1.2.3"), Set({Integer(1)})});
    const Bytes two = Sequence({Oid("1.2.4"), Set({Integer(1), Integer(2)})});
    const Bytes none = Sequence({Oid("1.2.5"), Set({})});
    // The attributes follow one another directly inside the tag, with no SET around them.
    const Bytes good = Tlv(0xA0, Concat({one, two, none}));
    TvsList* list = nullptr;
    ASSERT_EQ(TvsAttributeListCreate(&list), 0);
    ASSERT_EQ(TvsAttributesLoad(tvsTagContext0Constructed, list, good.data(),
                                static_cast<std::uint32_t>(good.size())),
              0);
    // An attribute with an empty value SET counts as loaded, so a list entry does not guarantee a
    // value.
    EXPECT_EQ(list->count, 3u);
    // The first two arcs share an octet, 40 * 1 + 2 = 42 = 0x2A, and the third arc follows as 04.
    const Bytes type{0x2A, 0x04}; // 1.2.4 has two values, so it is not found
    const TvsSlice t = Slice(type);
    EXPECT_EQ(TvsFindSingleValueAttribute(list, &t), nullptr);
    const Bytes three{0x2A, 0x03};
    const TvsSlice t3 = Slice(three);
    const TvsSlice* value = TvsFindSingleValueAttribute(list, &t3);
    ASSERT_NE(value, nullptr);
    // The value is the complete element, header included.
    EXPECT_EQ(Bytes(value->data, value->data + value->length), Integer(1));

    // The first two rows pair good bytes with a tag that does not match, so the tag argument is
    // compared exactly, constructed bit included. The last row has an element after the value SET.
    const struct {
        std::uint32_t tag;
        Bytes der;
    } rows[] = {
        {tvsTagContext0, good},                                                     // no constructed bit
        {tvsTagContext1Constructed, good},                                          // another tag
        {tvsTagContext0Constructed, Concat({good, Bytes{0}})},                      // a byte after it
        {tvsTagContext0Constructed, Tlv(0xA0, {})},                                 // empty
        {tvsTagContext0Constructed, Tlv(0xA0, Sequence({Oid("1.2")}))},             // no values
        {tvsTagContext0Constructed, Tlv(0xA0, Sequence({Oid("1.2"), Integer(1)}))}, // values not a SET
        {tvsTagContext0Constructed, Tlv(0xA0, Sequence({Oid("1.2"), Set({}), Set({})}))},
    };
    for (const auto& row : rows) {
        // The list is shared by the rows, so it is emptied before each load.
        TvsListClear(list);
        EXPECT_EQ(
            TvsAttributesLoad(row.tag, list, row.der.data(), static_cast<std::uint32_t>(row.der.size())),
            tvsErrInvalidFormat)
            << tvs_test::ToHex(row.der);
    }
    // Null data is a mistake by the caller, not bad input, and gets its own error code.
    EXPECT_EQ(TvsAttributesLoad(tvsTagContext0Constructed, list, nullptr, 0), tvsErrInvalidArgument);
    TvsListFree(list);
}

// Gives back the status alone; the parsed fields are dropped.
int ReadTst(const Bytes& der) {
    TvsTimeStampInfo info{};
    const TvsSlice s = Slice(der);
    return AsndReadTstInfo(&s, &info);
}

// Holds the mandatory fields in order, so the tail carries just the optional ones: accuracy,
// ordering, nonce, [0] and [1].
Bytes Tst(const Bytes& tail) {
    return Sequence({Integer(1), Oid("1.2.3"), Sequence({sha, OctetString(Bytes(32, 7))}), Integer(99),
                     Time("20250601120000.5Z"), tail});
}

TEST(TvsCmsReader, ReadsTstInfoAndRefusesCriticalExtensions) {
    TvsTimeStampInfo info{};
    // Inside the accuracy, tag 80 holds milliseconds and 81 microseconds; 01 F4 is 256 + 244 =
    // 500. The extension leaves out its critical flag and is therefore accepted.
    const Bytes good = Tst(Concat({Sequence({Integer(1), Tlv(0x80, {0x01, 0xF4}), Tlv(0x81, {0x05})}),
                                   Boolean(true), Integer(12345), Explicit(0, Name("tsa")),
                                   Explicit(1, Sequence({Oid("1.9"), OctetString({1})}))}));
    const TvsSlice s = Slice(good);
    ASSERT_EQ(AsndReadTstInfo(&s, &info), tvsParseOk);
    EXPECT_EQ(info.accuracy.seconds, 1u);
    EXPECT_EQ(info.accuracy.milliseconds, 500u);
    EXPECT_EQ(info.accuracy.microseconds, 5u);
    EXPECT_EQ(info.ordering, 1);
    EXPECT_EQ(info.hashed_message.length, 32u);
    // Half a second is 5000000 ticks of 100 nanoseconds, so the remainder within a second shows
    // that the fraction survived.
    EXPECT_EQ(info.generation_time % 10000000, 5000000u);
    EXPECT_EQ(ReadTst(Tst({})), tvsParseOk);

    // The structure is valid here, so a critical extension gets a status of its own, apart from
    // malformed.
    EXPECT_EQ(ReadTst(Tst(Explicit(1, Sequence({Oid("1.9"), Boolean(true), OctetString({1})})))),
              tvsParseCriticalExtension);
    // Milliseconds and microseconds must lie between 1 and 999, and 03 E8 is 1000. Zero is
    // expressed by leaving the field out.
    const Bytes malformed[] = {
        Sequence({Tlv(0x80, {0x00})}),       // millis 0
        Sequence({Tlv(0x80, {0x03, 0xE8})}), // millis 1000
        Sequence({Tlv(0x81, {0x03, 0xE8})}), // micros 1000
        Sequence({Integer(0x100000000ull)}), // seconds past 32 bits
        Tlv(tag_boolean, {0x01}),            // ordering neither 00 nor FF
        Concat({Integer(1), Integer(2)}),    // a second nonce
    };
    for (const Bytes& tail : malformed)
        EXPECT_EQ(ReadTst(Tst(tail)), tvsParseMalformed) << tvs_test::ToHex(tail);
}

TEST(TvsCmsReader, ReadsTheHashContainerAndCatalogContent) {
    TvsAlgorithmIdentifier algorithm;
    TvsSlice digest, further;
    // One element may follow the digest, and it is handed back whole in further; a second one
    // makes the container malformed.
    const Bytes container = Sequence({sha, OctetString(Bytes(32, 3)), Integer(1)});
    const TvsSlice c = Slice(container);
    ASSERT_EQ(AsndReadEmbeddedHashContainer(&c, &algorithm, &digest, &further), tvsParseOk);
    EXPECT_EQ(digest.length, 32u);
    EXPECT_EQ(Bytes(further.data, further.data + further.length), Integer(1));
    const Bytes two_further = Sequence({sha, OctetString(Bytes(32, 3)), Integer(1), Integer(2)});
    const TvsSlice t = Slice(two_further);
    EXPECT_EQ(AsndReadEmbeddedHashContainer(&t, &algorithm, &digest, &further), tvsParseMalformed);

    CatalogHashSet set;
    // The first digest has two attributes and the second has none, which covers both forms of an
    // entry.
    set.digests = {{Bytes(32, 1), {{"1.2.3", Integer(4)}, {"1.2.4", Utf8("x")}}}, {Bytes(32, 2), {}}};
    // The second set names a 512-bit digest but lists no entries, and it still counts as a set.
    const Bytes catalog = CatalogContent({set, CatalogHashSet{512, {}}});
    TvsCatalogContent content{};
    const TvsSlice s = Slice(catalog);
    ASSERT_EQ(TvsCatalogContentLoad(&content, &s), tvsParseOk);
    ASSERT_EQ(content.count, 2u);
    ASSERT_EQ(content.sets[0].count, 2u);
    EXPECT_EQ(content.sets[0].entries[0].attribute_count, 2u);
    EXPECT_EQ(content.sets[1].count, 0u);
    TvsCatalogContentRelease(&content);

    const Bytes wrong[] = {
        Set({Sequence({sha, Set({}), Integer(1)})}),                                      // SET not last
        Set({Sequence({sha, Set({Sequence({OctetString({1}), Set({}), Integer(1)})})})}), // extra in entry
        Set({Sequence(
            {sha, Set({Sequence({OctetString({1}), Set({Sequence({Oid("1.2")})})})})})}), // attribute
        Set({Sequence({sha, Set({Sequence({Integer(1)})})})}),                            // no digest
        Concat({Set({}), Bytes{0}}),
    };
    for (const Bytes& row : wrong) {
        TvsCatalogContent bad{};
        const TvsSlice b = Slice(row);
        EXPECT_EQ(TvsCatalogContentLoad(&bad, &b), tvsParseMalformed) << tvs_test::ToHex(row);
        // Nested arrays may be partly filled when the error is found, so release is needed here as
        // well.
        TvsCatalogContentRelease(&bad);
    }
    // Many digests grow the arrays.
    CatalogHashSet big;
    // The fill value wraps at 256, so entry 999 holds 999 - 3 * 256 = 231. Checking the last entry
    // shows that the data survived the array growth.
    for (int i = 0; i < 1000; ++i)
        big.digests.push_back({Bytes(32, static_cast<std::uint8_t>(i)), {}});
    const Bytes large = CatalogContent({big});
    const TvsSlice l = Slice(large);
    // Reuses the record released above, which works because release leaves it ready for another
    // load.
    ASSERT_EQ(TvsCatalogContentLoad(&content, &l), tvsParseOk);
    EXPECT_EQ(content.sets[0].count, 1000u);
    EXPECT_EQ(content.sets[0].entries[999].digest.data[0], static_cast<std::uint8_t>(999));
    TvsCatalogContentRelease(&content);
}

} // namespace
