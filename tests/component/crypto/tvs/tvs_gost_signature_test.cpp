/*
 * Verifies GOST R 34.10-2012 signatures at several levels: raw key, digest and signature under a
 * numbered parameter set, the libgcrypt primitive below that, parsed certificates under their
 * issuer's key, and signer signatures whose key and parameters arrive as DER. Good input comes
 * from fixtures and from the standard's examples, and is then damaged one piece at a time. The
 * expected codes keep bad arguments, unusable keys, malformed encodings and wrong signatures
 * apart. Tests that go through the TvsVerify functions hold a LibraryScope, while the one on the
 * primitives runs without it.
 */
#include "tvs/tvs_gost_signature.h"

#include "core/tvs_gost_kit.h"
#include "der_writer.h"
#include "tvs/tvs_asn.h"
#include "tvs_test_support.h"

#include <algorithm>

namespace {

using tvs_test::Bytes;
using tvs_test::Fixture;
using tvs_test::Hex;
using tvs_test::LibraryScope;

// The order matters: a set's number is its position plus one, so 1 is cp-a and 5 is tc26-512-a.
// The first four use 64-byte keys, the other three 128-byte keys.
const char* const sets[] = {"cp-a", "cp-b", "cp-c", "tc26-256-a", "tc26-512-a", "tc26-512-b", "tc26-512-c"};

// Key, digest and signature of one parameter set, read from three fixture files that share the
// set's name.
struct EngineSignature {
    Bytes key, digest, signature;
    explicit EngineSignature(const std::string& set)
        : key(Fixture("signatures/" + set + ".key"))
        , digest(Fixture("signatures/" + set + ".digest"))
        , signature(Fixture("signatures/" + set + ".sig")) {}
};

// Goes through the entry point for reversed signatures, which is the order the fixture files are
// in. Sizes are passed as they are, so the tests can hand in buffers of a wrong length.
TvsResult Verify(std::uint32_t id, const Bytes& signature, const Bytes& digest, const Bytes& key) {
    return TvsVerifyGostSignatureReversed(id, signature.data(), static_cast<std::uint32_t>(signature.size()),
                                          digest.data(), static_cast<std::uint32_t>(digest.size()),
                                          key.data(), static_cast<std::uint32_t>(key.size()));
}

TEST(TvsGostSignature, EngineSignaturesVerifyOnAllSevenSets) {
    LibraryScope library;
    for (std::uint32_t id = 1; id <= 7; ++id) {
        const EngineSignature s(sets[id - 1]);
        ASSERT_EQ(s.key.size(), id <= 4 ? 64u : 128u);
        EXPECT_EQ(Verify(id, s.signature, s.digest, s.key), 0) << sets[id - 1];
        // For a 64-byte signature these are bytes 0, 32 and 63, so both halves of the signature
        // get damaged.
        for (std::size_t at : {std::size_t{0}, s.signature.size() / 2, s.signature.size() - 1}) {
            Bytes flipped = s.signature;
            flipped[at] ^= 0x01;
            EXPECT_EQ(Verify(id, flipped, s.digest, s.key), tvsErrInvalidSignature)
                << sets[id - 1] << " " << at;
        }
        Bytes digest = s.digest;
        digest[0] ^= 0x80;
        EXPECT_EQ(Verify(id, s.signature, digest, s.key), tvsErrInvalidSignature) << sets[id - 1];
        // A key that cannot be used is reported as tvsErrCryptoLib and not as a wrong signature.
        // That holds for a wrong length here and for a point off the curve below.
        Bytes longer_key = s.key;
        longer_key.push_back(0);
        EXPECT_EQ(Verify(id, s.signature, s.digest, longer_key), tvsErrCryptoLib) << sets[id - 1];
        Bytes off_curve = s.key;
        off_curve[3] ^= 0x01;
        EXPECT_EQ(Verify(id, s.signature, s.digest, off_curve), tvsErrCryptoLib) << sets[id - 1];
        // Another set's curve does not take the key.
        const std::uint32_t other = id == 1 ? 2 : id == 5 ? 6 : id - 1;
        // The other set is picked with the same key size (1 goes with 2, 4 with 3, 5 with 6, 7
        // with 6), so the curve and not the length must cause the refusal. Which error comes back
        // is left open.
        EXPECT_NE(Verify(other, s.signature, s.digest, s.key), 0) << sets[id - 1];
    }
}

TEST(TvsGostSignature, SignaturesOfAnyOtherLengthAreWrongBeforeThePrimitivesSeeThem) {
    LibraryScope library;
    const EngineSignature s256("cp-a");
    const EngineSignature s512("tc26-512-a");
    // The right lengths are 64 for set 1 and 128 for set 5. The rows lie just beside them, and the
    // 64 under set 5 would be right for a smaller set.
    const struct {
        std::uint32_t id;
        const EngineSignature* s;
        std::size_t length;
    } rows[] = {{1, &s256, 0},  {1, &s256, 63},  {1, &s256, 65}, {1, &s256, 127},
                {5, &s512, 64}, {5, &s512, 127}, {5, &s512, 129}};
    for (const auto& r : rows) {
        // An exact-size heap copy, so that a read past it would be caught by the sanitizer build.
        std::vector<std::uint8_t> signature(r.length);
        // The minimum keeps the copy inside the source: for length 65 only 64 bytes are copied and
        // the last one stays zero.
        std::copy_n(r.s->signature.begin(), std::min(r.length, r.s->signature.size()), signature.begin());
        EXPECT_EQ(TvsVerifyGostSignature(r.id, signature.data(), static_cast<std::uint32_t>(r.length),
                                         r.s->digest.data(), static_cast<std::uint32_t>(r.s->digest.size()),
                                         r.s->key.data(), static_cast<std::uint32_t>(r.s->key.size())),
                  tvsErrInvalidSignature)
            << r.id << "/" << r.length;
        // Length 0 is left out because the two entry points differ on it: the plain one above
        // calls an empty signature wrong, the reversed one calls it an invalid argument, as
        // checked after the loop.
        if (r.length) {
            EXPECT_EQ(Verify(r.id, signature, r.s->digest, r.s->key), tvsErrInvalidSignature) << r.length;
        }
    }
    EXPECT_EQ(Verify(1, {}, s256.digest, s256.key), tvsErrInvalidArgument);
    // Set numbers run from 1 to 7, so 0 and 8 are the nearest ones outside.
    EXPECT_EQ(Verify(0, s256.signature, s256.digest, s256.key), tvsErrInvalidArgument);
    EXPECT_EQ(Verify(8, s256.signature, s256.digest, s256.key), tvsErrInvalidArgument);
    EXPECT_EQ(
        TvsVerifyGostSignature(8, s256.signature.data(), 64, s256.digest.data(), 32, s256.key.data(), 64),
        tvsErrInvalidArgument);
    EXPECT_EQ(Verify(1, s256.signature, s256.digest, Bytes(65, 1)), tvsErrCryptoLib);
}

// The signature examples of GOST R 34.10-2012 (RFC 7091) on libgcrypt's test curves, handed to the
// primitives in their own byte order: key X || Y little-endian, signature r || s little-endian, and
// the digest as the little-endian number e.
Bytes Reversed(Bytes b) {
    std::reverse(b.begin(), b.end());
    return b;
}

TEST(TvsGostSignature, StandardExamplesAtThePrimitives) {
    const struct {
        const char* curve;
        // Length of one coordinate in bytes. The key and the signature are each twice as long.
        std::uint32_t n;
        const char *x, *y, *e, *r, *s;
    } rows[] = {
        {"GOST2001-test", 32, "7F2B49E270DB6D90D8595BEC458B50C58585BA1D4E9B788F6689DBD8E56FD80B",
         "26F1B489D6701DD185C8413A977B3CBBAF64D1C593D26627DFFB101A87FF77DA",
         "2DFBC1B372D89A1188C09C52E0EEC61FCE52032AB1022E8E67ECE6672B043EE5",
         "41AA28D2F1AB148280CD9ED56FEDA41974053554A42767B83AD043FD39DC0493",
         "01456C64BA4642A1653C235A98A60249BCD6D3F746B631DF928014F6C5BF9C40"},
        {"GOST2012-512-test", 64,
         "115DC5BC96760C7B48598D8AB9E740D4C4A85A65BE33C1815B5C320C854621DD5A515856D13314AF69BC5B924C8B4DDFF75"
         "C45415"
         "C1D9DD9DD33612CD530EFE1",
         "37C7C90CD40B0F5621DC3AC1B751CFA0E2634FA0503B3D52639F5D7FB72AFD61EA199441D943FFE7F0C70A2759A3CDB84C1"
         "14E1F9"
         "339FDF27F35ECA93677BEEC",
         "3754F3CFACC9E0615C4F4A7C4D8DAB531B09B6F9C170C533A71D147035B0C5917184EE536593F4414339976C647C5D5A407"
         "ADEDB1"
         "D560C4FC6777D2972075B8C",
         "2F86FA60A081091A23DD795E1E3C689EE512A3C82EE0DCC2643C78EEA8FCACD35492558486B20F1C9EC197C90699850260C"
         "93BCBC"
         "D9C5C3317E19344E173AE36",
         "1081B394696FFE8E6585E7A9362D26B6325F56778AADBC081C0BFBE933D52FF5823CE288E8C4F362526080DF7F70CE406A6"
         "EEB1F5"
         "6919CB92A9853BDE73E5B4A"},
    };
    for (const auto& row : rows) {
        // Every number is reversed by itself before joining. Reversing the joined buffer instead
        // would also swap X with Y, and r with s in the signature.
        Bytes key = Reversed(Hex(row.x));
        const Bytes y = Reversed(Hex(row.y));
        key.insert(key.end(), y.begin(), y.end());
        Bytes signature = Reversed(Hex(row.r));
        const Bytes s = Reversed(Hex(row.s));
        signature.insert(signature.end(), s.begin(), s.end());
        const Bytes digest = Reversed(Hex(row.e));
        EXPECT_EQ(TvsKitVerify(row.curve, row.n, signature.data(), digest.data(),
                               static_cast<std::uint32_t>(digest.size()), key.data()),
                  0)
            << row.curve;
        // After the reversal byte 0 is the lowest byte of r, so this changes r by one and leaves s
        // alone.
        signature[0] ^= 1;
        EXPECT_EQ(TvsKitVerify(row.curve, row.n, signature.data(), digest.data(),
                               static_cast<std::uint32_t>(digest.size()), key.data()),
                  tvsErrInvalidSignature)
            << row.curve;
    }
    // The seven parameter sets are known by name, with their coordinate lengths.
    const struct {
        // The kit numbers its sets differently from the verify calls above: the 512-bit sets are
        // 100 to 102 here but 5 to 7 there. That is why 5 has no curve name below.
        std::uint32_t id, n;
    } sets_by_id[] = {{1, 32}, {2, 32}, {3, 32}, {4, 32}, {100, 64}, {101, 64}, {102, 64}};
    for (const auto& s : sets_by_id) {
        std::uint32_t n = 0;
        EXPECT_NE(TvsKitCurveName(s.id, &n), nullptr);
        EXPECT_EQ(n, s.n);
    }
    EXPECT_EQ(TvsKitCurveName(5, nullptr), nullptr);
    // A search limited to position 0 finds the text only at the very start, so this tests the
    // prefix and leaves the version number open.
    EXPECT_EQ(std::string(TvsKitVersion()).rfind("libgcrypt ", 0), 0u);
}

// Holds a parsed certificate together with the DER bytes it was parsed from, so any slice of the
// record that points into those bytes stays valid as long as the record. A parse failure is
// recorded with EXPECT, since the ASSERT macros cannot be used in a constructor, and the test goes
// on.
struct Certificate {
    Bytes der;
    TvsCertificateRecord record;
    explicit Certificate(const std::string& name)
        : der(Fixture("certs/" + name + ".der")) {
        AsndCertificateRecordInit(&record);
        EXPECT_EQ(
            AsndParseAndValidateCertificate(&record, der.data(), static_cast<std::uint32_t>(der.size())), 0)
            << name;
    }
    ~Certificate() { AsndCertificateRecordFree(&record); }
};

TEST(TvsGostSignature, CertificateSignaturesUnderTheIssuersKey) {
    LibraryScope library;
    for (const char* set : sets) {
        Certificate root(std::string("root-") + set);
        // The issuer comes first and the certificate to check second. A root is its own issuer, so
        // it is passed for both.
        EXPECT_EQ(TvsVerifyCertificateSignature(&root.record, &root.record), 0) << set;
    }
    Certificate root("root-cp-a");
    Certificate other_root("root-cp-b");
    Certificate inter("inter");
    Certificate leaf("leaf");
    Certificate plain("plain");
    Certificate bad("bad-signature");
    Certificate no_digest("tc26-no-digest");
    EXPECT_EQ(TvsVerifyCertificateSignature(&root.record, &inter.record), 0);
    EXPECT_EQ(TvsVerifyCertificateSignature(&inter.record, &leaf.record), 0);
    EXPECT_EQ(TvsVerifyCertificateSignature(&root.record, &plain.record), 0);
    EXPECT_EQ(TvsVerifyCertificateSignature(&root.record, &no_digest.record), 0);
    EXPECT_EQ(TvsVerifyCertificateSignature(&root.record, &bad.record), tvsErrInvalidSignature);
    // The plain certificate was issued under root-cp-a, so a different root's key must not match
    // it.
    EXPECT_EQ(TvsVerifyCertificateSignature(&other_root.record, &plain.record), tvsErrInvalidSignature);
    // Only the direct issuer's key counts. The leaf is signed by the intermediate, and no path is
    // built to reach it from the root.
    EXPECT_EQ(TvsVerifyCertificateSignature(&root.record, &leaf.record), tvsErrInvalidSignature);
    EXPECT_EQ(TvsVerifyCertificateSignature(nullptr, &leaf.record), tvsErrInvalidArgument);

    // An issuer key without usable GOST parameters, and signature values that are not whole octets.
    TvsCertificateRecord unusable = root.record;
    // The changes are made on plain copies of the records. These copies are not passed to
    // AsndCertificateRecordFree, because the Certificate objects free the originals.
    unusable.public_key_algorithm.parameters = TvsSlice{};
    EXPECT_EQ(TvsVerifyCertificateSignature(&unusable, &plain.record), tvsErrInvalidFormat);
    TvsCertificateRecord odd = plain.record;
    // The first octet of a BIT STRING's content counts the unused bits at its end, so 01 AA
    // carries 7 bits, which is no whole number of octets.
    const Bytes unused_bits{0x01, 0xAA};
    odd.signature_value = tvs_test::Slice(unused_bits);
    EXPECT_EQ(TvsVerifyCertificateSignature(&root.record, &odd), tvsErrInvalidSignature);
    // An empty value lacks even the octet that counts the unused bits.
    odd.signature_value = TvsSlice{};
    EXPECT_EQ(TvsVerifyCertificateSignature(&root.record, &odd), tvsErrInvalidSignature);
    // Here the count is present and zero, but no signature octets follow it.
    const Bytes only_octet{0x00};
    odd.signature_value = tvs_test::Slice(only_octet);
    EXPECT_EQ(TvsVerifyCertificateSignature(&root.record, &odd), tvsErrInvalidSignature);
}

// The digest algorithm used by the signer has to agree with the one named in the key's parameters.
// Parameters that leave the digest out are accepted with the 256-bit digest.
TEST(TvsGostSignature, SignerSignaturesNeedTheKeysDigest) {
    LibraryScope library;
    using namespace tvs_fixture;
    const EngineSignature s("tc26-256-a");
    const Bytes key = BitString(OctetString(s.key));
    // Skips the tag and a single length byte. The content is 1 + 2 + 64 = 67 bytes, which fits the
    // short length form; a 128-byte key would need a longer header and a different offset.
    const TvsSlice key_content{key.data() + 2, static_cast<std::uint32_t>(key.size() - 2)};
    const Bytes with_digest = Sequence({Oid("1.2.643.7.1.2.1.1.1"), Oid("1.2.643.7.1.1.2.2")});
    const Bytes default_digest = Sequence({Oid("1.2.643.7.1.2.1.1.1")});
    const Bytes other_digest = Sequence({Oid("1.2.643.7.1.2.1.1.1"), Oid("1.2.643.7.1.1.2.3")});
    const Bytes unknown_curve = Sequence({Oid("1.2.643.7.1.2.1.1.2"), Oid("1.2.643.7.1.1.2.2")});
    // The bare content of the identifier, without tag and length, is what the verify call takes as
    // its digest algorithm.
    const Bytes streebog256 = OidContent("1.2.643.7.1.1.2.2");
    const TvsSlice digest_algorithm = tvs_test::Slice(streebog256);
    const TvsSlice signature = tvs_test::Slice(s.signature);
    const TvsSlice message_digest = tvs_test::Slice(s.digest);
    const struct {
        const Bytes* parameters;
        TvsResult result;
    } rows[] = {{&with_digest, 0},
                {&default_digest, 0},
                {&other_digest, tvsErrInvalidSignature},
                {&unknown_curve, tvsErrInvalidSignature}};
    // Parameters that parse but do not fit, through another digest or an unknown curve, count as a
    // wrong signature. Input that cannot be parsed gives tvsErrInvalidFormat in the checks after
    // the loop.
    for (const auto& r : rows) {
        const TvsSlice parameters = tvs_test::Slice(*r.parameters);
        EXPECT_EQ(TvsVerifySignerSignature(&signature, &digest_algorithm, &message_digest, &key_content,
                                           &parameters),
                  r.result);
    }
    const TvsSlice parameters = tvs_test::Slice(with_digest);
    // The leading 01 claims an unused bit, and the OCTET STRING after it is empty, so no key can
    // be read from this.
    const Bytes bad_key{0x01, 0x04, 0x00};
    const TvsSlice bad = tvs_test::Slice(bad_key);
    EXPECT_EQ(TvsVerifySignerSignature(&signature, &digest_algorithm, &message_digest, &bad, &parameters),
              tvsErrInvalidFormat);
    // A NULL element is sound DER but not the SEQUENCE that the parameters have to be.
    const Bytes not_parameters = Null();
    const TvsSlice np = tvs_test::Slice(not_parameters);
    EXPECT_EQ(TvsVerifySignerSignature(&signature, &digest_algorithm, &message_digest, &key_content, &np),
              tvsErrInvalidFormat);
    Bytes flipped = s.signature;
    flipped[1] ^= 4;
    const TvsSlice wrong = tvs_test::Slice(flipped);
    EXPECT_EQ(TvsVerifySignerSignature(&wrong, &digest_algorithm, &message_digest, &key_content, &parameters),
              tvsErrInvalidSignature);
}

} // namespace
