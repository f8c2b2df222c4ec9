/*
 * Exercises the certificate parser with stored fixtures, patched copies of them, and certificates
 * assembled in memory from DER pieces. Bytes go into AsndParseAndValidateCertificate, which fills
 * a record of slices and flags and returns a status telling malformed input from unacceptable
 * input. The slices point into the input, so the DER has to outlive the record, while the list of
 * custom purposes is a separate array that the record must release. The last test covers
 * certificate entries, which keep their own copy of the bytes and so lift that lifetime rule.
 */
#include "tvs/tvs_certificate.h"

#include "der_writer.h"
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_maker_arc.h"
#include "tvs_test_support.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace tvs_fixture;
using tvs_test::Fixture;

int Parse(const Bytes& der, TvsCertificateRecord* record) {
    return AsndParseAndValidateCertificate(record, der.data(), static_cast<std::uint32_t>(der.size()));
}

// Keeps the DER and the record made from it together, so the slices stay valid as long as the
// object lives. It should not be copied, because the destructor releases what the record holds.
struct Parsed {
    Bytes der;
    TvsCertificateRecord record;
    int status;
    explicit Parsed(Bytes bytes)
        : der(std::move(bytes)) {
        // Init has to come before the parse, since a successful parse releases what the record
        // held before. It also makes the destructor's release valid when the parse fails.
        AsndCertificateRecordInit(&record);
        // Parses the member and not the constructor argument, which has been moved from by now.
        status = Parse(der, &record);
    }
    ~Parsed() { AsndCertificateRecordFree(&record); }
};

bool SliceIs(const TvsSlice& s, const Bytes& b) {
    return AsndBlobEqual(&s, b.data(), static_cast<std::uint32_t>(b.size())) == 1;
}

// Builds a dotted identifier below the maker arc, so the suffix 1.1.5 gives the arc followed by
// .1800.1.1.5.
std::string Maker(const std::string& suffix) {
    return std::string(TVS_MAKER_ARC_TEXT) + ".1800." + suffix;
}

// Parsing judges structure and algorithm choice, not cryptographic truth, so bad-signature still
// gives 0. A different or differently parameterised outer algorithm is unacceptable, whereas a
// repeated subject key identifier is malformed. An empty purposes list is reported with the
// out-of-memory status.
TEST(TvsCertificate, FixtureCertificatesParseOrFailAsTheirDefectSays) {
    const struct {
        const char* name;
        int status;
    } rows[] = {
        {"plain", 0},
        {"root-cp-a", 0},
        {"root-cp-b", 0},
        {"root-cp-c", 0},
        {"root-tc26-256-a", 0},
        {"root-tc26-512-a", 0},
        {"root-tc26-512-b", 0},
        {"root-tc26-512-c", 0},
        {"inter", 0},
        {"leaf", 0},
        {"outer-null-parameters", tvsParseUnacceptable},
        {"outer-other-algorithm", tvsParseUnacceptable},
        {"no-key-identifiers", 0},
        {"two-subject-key-identifiers", tvsParseMalformed},
        {"purposes", 0},
        {"purposes-empty", tvsParseOutOfMemory},
        {"usages", 0},
        {"critical-unknown", 0},
        {"bad-signature", 0},
        {"cp-no-digest", tvsParseUnacceptable},
        {"tc26-no-digest", 0},
        {"serial-leading-zero", 0},
    };
    for (const auto& r : rows) {
        Parsed p(Fixture(std::string("certs/") + r.name + ".der"));
        EXPECT_EQ(p.status, r.status) << r.name;
    }
}

TEST(TvsCertificate, RecordHoldsTheFieldsAsSlicesIntoTheDer) {
    Parsed p(Fixture("certs/plain.der"));
    ASSERT_EQ(p.status, 0);
    const TvsCertificateRecord& r = p.record;
    // The version is kept as encoded, where 2 stands for X.509 v3.
    EXPECT_EQ(r.version, 2u);
    EXPECT_TRUE(SliceIs(r.serial_number, {0x40}));
    EXPECT_TRUE(SliceIs(r.signature_algorithm.identifier, OidContent("1.2.643.7.1.1.3.2")));
    EXPECT_EQ(r.signature_algorithm.parameters.length, 0u);
    EXPECT_TRUE(SliceIs(r.issuer, Name("Fixture Root cp-a")));
    EXPECT_TRUE(SliceIs(r.subject, Name("Fixture plain")));
    const TvsTimeFields start{2020, 1, 1, 0, 0, 0, 0};
    const TvsTimeFields end{2049, 12, 31, 23, 59, 59, 0};
    EXPECT_EQ(r.not_before, AsndTimeFieldsToTicks(&start));
    EXPECT_EQ(r.not_after, AsndTimeFieldsToTicks(&end));
    // The BIT STRING content is kept whole: one octet for the unused-bit count, two for the header
    // of the inner OCTET STRING and 64 for the key.
    ASSERT_EQ(r.public_key.length, 1u + 2 + 64);
    EXPECT_EQ(r.public_key.data[0], 0);
    EXPECT_TRUE(SliceIs(r.public_key_algorithm.identifier, OidContent("1.2.643.7.1.1.1.1")));
    EXPECT_TRUE(SliceIs(r.public_key_algorithm.parameters,
                        Sequence({Oid("1.2.643.2.2.35.2"), Oid("1.2.643.7.1.1.2.2")})));
    // Only the contents of the key identifiers are kept, without their headers, hence exactly 20
    // octets.
    EXPECT_TRUE(r.subject_key_identifier.present);
    EXPECT_EQ(r.subject_key_identifier.key_identifier.length, 20u);
    EXPECT_TRUE(r.authority_key_identifier.present);
    EXPECT_EQ(r.authority_key_identifier.key_identifier.length, 20u);
    EXPECT_FALSE(r.basic_constraints.present);
    // An absent path length reads as all ones, which keeps it apart from a real limit of 0.
    EXPECT_EQ(r.basic_constraints.path_length, ~std::uint64_t{0});
    EXPECT_TRUE(r.key_usage.present);
    EXPECT_TRUE(r.key_usage.critical);
    // One significant bit is left in 0x80 once seven are unused, and that first bit is
    // digitalSignature.
    EXPECT_EQ(r.key_usage.unused_bits, 7u);
    EXPECT_TRUE(SliceIs(r.key_usage.bits, {0x80}));
    EXPECT_FALSE(r.custom_purposes.present);
    // The outer SEQUENCE header takes four octets here, 30 82 and a two-octet length. The signed
    // part starts right after it and includes its own header, since the signature covers that too.
    EXPECT_EQ(r.signed_part.data, p.der.data() + 4);
    EXPECT_TRUE(SliceIs(r.outer_signature_algorithm.identifier, OidContent("1.2.643.7.1.1.3.2")));
    // One unused-bits octet comes before the 64 signature octets; the 512-bit root below has 1 +
    // 128 = 129.
    EXPECT_EQ(r.signature_value.length, 65u);

    Parsed root(Fixture("certs/root-tc26-512-a.der"));
    ASSERT_EQ(root.status, 0);
    EXPECT_TRUE(root.record.basic_constraints.present);
    EXPECT_TRUE(root.record.basic_constraints.critical);
    EXPECT_TRUE(root.record.basic_constraints.ca);
    EXPECT_EQ(root.record.signature_value.length, 129u);
}

TEST(TvsCertificate, ExtensionsOfTheFixtures) {
    Parsed purposes(Fixture("certs/purposes.der"));
    ASSERT_EQ(purposes.status, 0);
    // Fatal on purpose, as the next lines index the purposes array.
    ASSERT_EQ(purposes.record.custom_purposes.count, 2u);
    EXPECT_TRUE(SliceIs(purposes.record.custom_purposes.purposes[0], OidContent(Maker("1.1.5"))));
    EXPECT_TRUE(SliceIs(purposes.record.custom_purposes.purposes[1], OidContent(Maker("1.2.2"))));

    Parsed usages(Fixture("certs/usages.der"));
    ASSERT_EQ(usages.status, 0);
    const auto& eku = usages.record.extended_key_usage;
    EXPECT_TRUE(eku.present);
    EXPECT_EQ(eku.count, 3u);
    // The count covers the listed identifiers, and each recognised one also sets its own flag.
    EXPECT_TRUE(eku.code_signing && eku.time_stamping && eku.server_auth);
    EXPECT_FALSE(eku.client_auth || eku.email_protection || eku.ocsp_signing || eku.any);

    Parsed unknown(Fixture("certs/critical-unknown.der"));
    ASSERT_EQ(unknown.status, 0);
    // An unknown critical extension does not fail the parse. It is counted in both totals, which
    // leaves the decision to the code that uses the record.
    EXPECT_EQ(unknown.record.unrecognised_extensions, 1u);
    EXPECT_EQ(unknown.record.unrecognised_critical_extensions, 1u);

    Parsed none(Fixture("certs/no-key-identifiers.der"));
    EXPECT_FALSE(none.record.subject_key_identifier.present);
    EXPECT_FALSE(none.record.authority_key_identifier.present);

    Parsed serial(Fixture("certs/serial-leading-zero.der"));
    EXPECT_TRUE(SliceIs(serial.record.serial_number, {0x00, 0x8F, 0x01})) << "the zero octet is kept";
}

// Replaces the first occurrence of `from` by `to` (same length) in a copy of `der`.
Bytes Patched(Bytes der, const Bytes& from, const Bytes& to) {
    // Keeping the length unchanged means that the enclosing DER lengths stay right, so a patched
    // copy differs in the chosen field alone.
    auto at = std::search(der.begin(), der.end(), from.begin(), from.end());
    // A pattern that is not found fails the test here, and the copy is then skipped because
    // writing at end would run past the buffer.
    EXPECT_NE(at, der.end());
    if (at != der.end())
        std::copy(to.begin(), to.end(), at);
    return der;
}

TEST(TvsCertificate, ByteLevelDefects) {
    const Bytes plain = Fixture("certs/plain.der");
    Bytes trailing = plain;
    // The extra octet lies after the outer SEQUENCE, whose length still describes the original
    // certificate, so the input is longer than the element.
    trailing.push_back(0);
    EXPECT_EQ(Parsed(trailing).status, tvsParseMalformed);
    // The pattern is the explicit [0] wrapper around INTEGER 2. Version 5 is read and stored
    // without a range check, while 0xFF in the next case is the negative number -1 and is refused.
    Parsed v5(Patched(plain, {0xA0, 0x03, 0x02, 0x01, 0x02}, {0xA0, 0x03, 0x02, 0x01, 0x05}));
    EXPECT_EQ(v5.status, 0);
    EXPECT_EQ(v5.record.version, 5u);
    EXPECT_EQ(Parsed(Patched(plain, {0xA0, 0x03, 0x02, 0x01, 0x02}, {0xA0, 0x03, 0x02, 0x01, 0xFF})).status,
              tvsParseMalformed);
    // keyUsage: the 3 unused low bits of the last octet must be zero. 0x88 (digitalSignature and
    // dataEncipherment) is the DER form of those two bits with 3 unused and parses.
    EXPECT_EQ(Parsed(Patched(plain, {0x03, 0x02, 0x07, 0x80}, {0x03, 0x02, 0x03, 0x8C})).status,
              tvsParseMalformed);
    EXPECT_EQ(Parsed(Patched(plain, {0x03, 0x02, 0x07, 0x80}, {0x03, 0x02, 0x03, 0x89})).status,
              tvsParseMalformed);
    EXPECT_EQ(Parsed(Patched(plain, {0x03, 0x02, 0x07, 0x80}, {0x03, 0x02, 0x03, 0x88})).status, 0);
    // The low bits are zero, so this parses even though 0x80 could be written with seven unused
    // bits.
    EXPECT_EQ(Parsed(Patched(plain, {0x03, 0x02, 0x07, 0x80}, {0x03, 0x02, 0x03, 0x80})).status, 0);
    // The unused-bit count can be 0 to 7, so 8 is refused whatever the octet after it holds.
    EXPECT_EQ(Parsed(Patched(plain, {0x03, 0x02, 0x07, 0x80}, {0x03, 0x02, 0x08, 0x00})).status,
              tvsParseMalformed);
}

// A certificate of the given TBS pieces (not signed: the parser does not look at signatures).
Bytes Build(const Bytes& extensions, const Bytes& after_extensions = {}, const Bytes& key_info = {}) {
    // Used both inside the signed part and outside it, because the parser refuses certificates
    // whose two algorithm identifiers differ.
    const Bytes algorithm = Sequence({Oid("1.2.643.7.1.1.3.2")});
    // The default key uses a tc26 256-bit parameter set, which is accepted without a digest
    // identifier, so tests about extensions are not disturbed by key rules.
    const Bytes spki =
        key_info.empty()
            ? Sequence({Sequence({Oid("1.2.643.7.1.1.1.1"), Sequence({Oid("1.2.643.7.1.2.1.1.1")})}),
                        BitString(OctetString(Bytes(64, 0x11)))})
            : key_info;
    // The order of the pieces follows the TBSCertificate layout. An empty after_extensions adds no
    // octets, and a non-empty one lands behind the [3] wrapper, where nothing may follow.
    const Bytes tbs = Sequence({Explicit(0, Integer(2)), Integer(7), algorithm, Name("i"),
                                Sequence({Time("200101000000Z"), Time("20491231235959Z")}), Name("s"), spki,
                                Explicit(3, Tlv(tag_sequence, extensions)), after_extensions});
    return Sequence({tbs, algorithm, BitString(Bytes(64, 0x22))});
}

// The critical part is a ready-made element, not a bool, so that rows can pass badly encoded
// BOOLEANs. Left empty, the field is omitted, which means not critical.
Bytes Ext(const std::string& oid, const Bytes& value, const Bytes& critical = {}) {
    return Tlv(tag_sequence, Concat({Oid(oid), critical, OctetString(value)}));
}

TEST(TvsCertificate, ExtensionRules) {
    // Ext adds the extension's own OCTET STRING around this one, so the identifier is wrapped
    // twice, as the format requires.
    const Bytes ski = Ext("2.5.29.14", OctetString({1, 2, 3}));
    // Repeating an unknown identifier is accepted, but repeating a known one is not. An explicit
    // FALSE is tolerated although it is the default, while TRUE must be the single octet FF. The
    // bad path length 0x80 is a negative INTEGER.
    const struct {
        const char* what;
        Bytes extensions;
        int status;
    } rows[] = {
        {"no extensions", {}, 0},
        {"two unknown with one identifier", Concat({Ext("1.2.3.4", {5}), Ext("1.2.3.4", {5})}), 0},
        {"two subject key identifiers", Concat({ski, ski}), tvsParseMalformed},
        {"explicit FALSE", Ext("1.2.3.4", {5}, Boolean(false)), 0},
        {"critical octet 0x01", Ext("1.2.3.4", {5}, Tlv(tag_boolean, {0x01})), tvsParseMalformed},
        {"critical of two octets", Ext("1.2.3.4", {5}, Tlv(tag_boolean, {0xFF, 0xFF})), tvsParseMalformed},
        {"subject key identifier not an OCTET STRING", Ext("2.5.29.14", Integer(1)), tvsParseMalformed},
        {"basic constraints FALSE and path length", Ext("2.5.29.19", Sequence({Boolean(false), Integer(3)})),
         0},
        {"basic constraints bad path length", Ext("2.5.29.19", Sequence({Tlv(tag_integer, {0x80})})),
         tvsParseMalformed},
        {"basic constraints trailing element",
         Ext("2.5.29.19", Sequence({Boolean(true), Integer(3), Null()})), tvsParseMalformed},
        {"authority key identifier all parts",
         Ext("2.5.29.35", Sequence({Tlv(0x80, {1}), Explicit(1, Sequence({})), Tlv(0x82, {9})})), 0},
        {"authority key identifier out of order",
         Ext("2.5.29.35", Sequence({Tlv(0x82, {9}), Tlv(0x80, {1})})), tvsParseMalformed},
        {"authority cert issuer not one SEQUENCE",
         Ext("2.5.29.35", Sequence({Explicit(1, Concat({Sequence({}), Sequence({})}))})), tvsParseMalformed},
        {"extended key usage twice named",
         Ext("2.5.29.37", Sequence({Oid("1.3.6.1.5.5.7.3.3"), Oid("1.3.6.1.5.5.7.3.3")})), tvsParseMalformed},
        {"extended key usage not an identifier", Ext("2.5.29.37", Sequence({Integer(1)})), tvsParseMalformed},
        {"purposes not identifiers", Ext(Maker("2.1"), Sequence({Integer(1)})), tvsParseMalformed},
        {"crl distribution points kept raw", Ext("2.5.29.31", {0xDE, 0xAD}), 0},
        {"key usage empty BIT STRING", Ext("2.5.29.15", Tlv(tag_bit_string, {})), tvsParseMalformed},
    };
    for (const auto& r : rows) {
        Parsed p(Build(r.extensions));
        EXPECT_EQ(p.status, r.status) << r.what;
    }
    // The critical total is a subset of the unrecognised total: two extensions, one of them
    // critical, give 2 and 1.
    Parsed twice(Build(Concat({Ext("1.2.3.4", {5}), Ext("1.2.3.4", {5}, Boolean(true))})));
    EXPECT_EQ(twice.record.unrecognised_extensions, 2u);
    EXPECT_EQ(twice.record.unrecognised_critical_extensions, 1u);
    // The path length is stored even when the certificate is not a CA, so readers of the record
    // have to look at ca as well.
    Parsed bc(Build(Ext("2.5.29.19", Sequence({Boolean(false), Integer(3)}))));
    EXPECT_EQ(bc.record.basic_constraints.path_length, 3u);
    EXPECT_FALSE(bc.record.basic_constraints.ca);
    // DE AD is no valid DER content for this extension, which shows that the value is passed on
    // without being read.
    Parsed crl(Build(Ext("2.5.29.31", {0xDE, 0xAD}, Boolean(true))));
    EXPECT_TRUE(crl.record.crl_distribution_points.present);
    EXPECT_TRUE(crl.record.crl_distribution_points.critical);
    EXPECT_TRUE(SliceIs(crl.record.crl_distribution_points.value, {0xDE, 0xAD}));
    EXPECT_TRUE(SliceIs(crl.record.crl_distribution_points.identifier, OidContent("2.5.29.31")));

    EXPECT_EQ(Parsed(Build({}, Null())).status, tvsParseMalformed) << "an element after the extensions";
}

TEST(TvsCertificate, GostKeyParameterRules) {
    // Empty parameters leave the element out altogether, which differs from passing NULL. The key
    // is 64 octets in every row, also under the 512-bit algorithm, so the rows vary identifiers
    // and not key sizes.
    auto key = [](const char* algorithm, const Bytes& parameters) {
        Bytes id = parameters.empty() ? Sequence({Oid(algorithm)}) : Sequence({Oid(algorithm), parameters});
        return Sequence({id, BitString(OctetString(Bytes(64, 0x11)))});
    };
    // The digest identifier is required with the CryptoPro sets and optional with the tc26 sets,
    // but when present it must match the key size. Wrong combinations are unacceptable, wrong
    // shapes are malformed, and the parameters of other key algorithms are not judged.
    const char* k256 = "1.2.643.7.1.1.1.1";
    const char* k512 = "1.2.643.7.1.1.1.2";
    const char* d256 = "1.2.643.7.1.1.2.2";
    const char* d512 = "1.2.643.7.1.1.2.3";
    const struct {
        const char* what;
        Bytes key_info;
        int status;
    } rows[] = {
        {"CryptoPro A with Streebog 256", key(k256, Sequence({Oid("1.2.643.2.2.35.1"), Oid(d256)})), 0},
        {"CryptoPro A without digest", key(k256, Sequence({Oid("1.2.643.2.2.35.1")})), tvsParseUnacceptable},
        {"CryptoPro C with Streebog 512", key(k256, Sequence({Oid("1.2.643.2.2.35.3"), Oid(d512)})),
         tvsParseUnacceptable},
        {"tc26 256 A without digest", key(k256, Sequence({Oid("1.2.643.7.1.2.1.1.1")})), 0},
        {"tc26 256 A with Streebog 512", key(k256, Sequence({Oid("1.2.643.7.1.2.1.1.1"), Oid(d512)})),
         tvsParseUnacceptable},
        {"256-bit key on a 512-bit curve", key(k256, Sequence({Oid("1.2.643.7.1.2.1.2.1")})),
         tvsParseUnacceptable},
        {"512-bit key on tc26 512 B", key(k512, Sequence({Oid("1.2.643.7.1.2.1.2.2")})), 0},
        {"512-bit key with Streebog 512", key(k512, Sequence({Oid("1.2.643.7.1.2.1.2.3"), Oid(d512)})), 0},
        {"512-bit key with Streebog 256", key(k512, Sequence({Oid("1.2.643.7.1.2.1.2.3"), Oid(d256)})),
         tvsParseUnacceptable},
        {"512-bit key on a CryptoPro curve", key(k512, Sequence({Oid("1.2.643.2.2.35.1"), Oid(d256)})),
         tvsParseUnacceptable},
        {"no parameters", key(k256, {}), tvsParseUnacceptable},
        {"parameters not a SEQUENCE", key(k256, Null()), tvsParseMalformed},
        {"three identifiers", key(k256, Sequence({Oid("1.2.643.7.1.2.1.1.1"), Oid(d256), Oid(d256)})),
         tvsParseMalformed},
        {"another key algorithm", key("1.2.840.10045.2.1", Null()), 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Parsed(Build({}, {}, r.key_info)).status, r.status) << r.what;
}

TEST(TvsCertificate, AlgorithmIdentifiersHoldOneIdentifierAndAtMostOneParameter) {
    // The parameter is kept as a whole element, so NULL counts two octets, 05 00, while an absent
    // parameter has length 0.
    const struct {
        Bytes bytes;
        int status;
        std::uint32_t parameters;
    } rows[] = {
        {Sequence({Oid("1.2.3")}), 0, 0},
        {Sequence({Oid("1.2.3"), Null()}), 0, 2},
        {Sequence({Oid("1.2.3"), Null(), Null()}), tvsParseMalformed, 0},
        {Sequence({}), tvsParseMalformed, 0},
        {Sequence({Null()}), tvsParseMalformed, 0},
    };
    for (const auto& r : rows) {
        TvsSlice cursor = tvs_test::Slice(r.bytes);
        TvsAlgorithmIdentifier a{};
        EXPECT_EQ(AsndReadAlgorithmIdentifier(&cursor, &a), r.status);
        if (r.status == 0) {
            EXPECT_EQ(a.parameters.length, r.parameters);
        }
    }
}

TEST(TvsCertificate, FailedParsesLeaveTheRecordAlone) {
    // Held in a variable because the record's slices point into it after the parse.
    const Bytes purposes = Fixture("certs/purposes.der");
    TvsCertificateRecord record;
    AsndCertificateRecordInit(&record);
    ASSERT_EQ(Parse(purposes, &record), 0);
    // The address is remembered to show that a failed parse neither frees nor replaces the array;
    // equal contents alone would not prove that.
    const TvsSlice* array = record.custom_purposes.purposes;
    EXPECT_EQ(Parse(Fixture("certs/purposes-empty.der"), &record), tvsParseOutOfMemory);
    EXPECT_EQ(record.custom_purposes.purposes, array);
    EXPECT_EQ(record.custom_purposes.count, 2u);
    // A second success replaces the record and releases the earlier purposes.
    ASSERT_EQ(Parse(Fixture("certs/leaf.der"), &record), 0);
    // The leaf bytes were a temporary that is gone by now, so the count may be read but not the
    // slices.
    EXPECT_EQ(record.custom_purposes.count, 1u);
    AsndCertificateRecordFree(&record);
    // Release clears the pointer too, so the record does not keep an address that was freed.
    EXPECT_EQ(record.custom_purposes.purposes, nullptr);
    EXPECT_EQ(AsndParseAndValidateCertificate(nullptr, purposes.data(), 10), tvsParseMissingArgument);
}

TEST(TvsCertificate, EntriesOwnACopyOfTheirBytes) {
    Bytes der = Fixture("certs/leaf.der");
    TvsCertificateEntry entry{};
    AsndCertificateRecordInit(&entry.record);
    // A length of zero is reported as a failed allocation, before any format error.
    EXPECT_EQ(TvsCertificateEntryLoad(der.data(), 0, &entry), tvsErrBadAlloc);
    // A SEQUENCE with a single content octet, which is too short to hold an element.
    const Bytes garbage{0x30, 0x01, 0x00};
    EXPECT_EQ(TvsCertificateEntryLoad(garbage.data(), 3, &entry), tvsErrInvalidFormat);
    ASSERT_EQ(TvsCertificateEntryLoad(der.data(), static_cast<std::uint32_t>(der.size()), &entry), 0);
    // Wiping the caller's buffer proves the copy: the subject compared below would read as zeros
    // if the slices still pointed here.
    std::fill(der.begin(), der.end(), 0);
    EXPECT_EQ(entry.length, der.size());
    EXPECT_EQ(entry.record.custom_purposes.count, 1u);
    EXPECT_TRUE(SliceIs(entry.record.subject, Name("Fixture Leaf")));
    const Bytes root = Fixture("certs/root-cp-a.der");
    // Loads over an entry already in use. The count drops from 1 to 0, so nothing of the earlier
    // certificate remains in the record.
    ASSERT_EQ(TvsCertificateEntryLoad(root.data(), static_cast<std::uint32_t>(root.size()), &entry), 0);
    EXPECT_EQ(entry.record.custom_purposes.count, 0u);

    // Entry 0 stays zeroed and entry 1 is loaded without a separate Init, so loading and freeing
    // must both accept an all-zero entry.
    auto* entries = static_cast<TvsCertificateEntry*>(TvsAllocZero(2 * sizeof(TvsCertificateEntry)));
    ASSERT_NE(entries, nullptr);
    // Read again from the fixture, because der was filled with zeros above.
    const Bytes leaf = Fixture("certs/leaf.der");
    ASSERT_EQ(TvsCertificateEntryLoad(leaf.data(), static_cast<std::uint32_t>(leaf.size()), &entries[1]), 0);
    TvsCertificateEntriesFree(entries, 2);
    TvsCertificateEntryFree(&entry);
}

} // namespace
