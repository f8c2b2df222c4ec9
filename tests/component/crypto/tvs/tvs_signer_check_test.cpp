// The signed attributes check: exactly one content type, one message digest and, when a time is
// given, one signing time.
#include "tvs/tvs_asn.h"
#include "tvs/tvs_cms.h"

#include "core/tvs_signer_check.h"
#include "der_writer.h"
#include "revocation_writer.h"
#include "tvs_test_support.h"

namespace {

using namespace tvs_fixture;

// Attribute types from PKCS #9.
const char content_type[] = "1.2.840.113549.1.9.3";
const char message_digest[] = "1.2.840.113549.1.9.4";
const char signing_time[] = "1.2.840.113549.1.9.5";

// Builds one attribute as a SEQUENCE of its type and a SET of values. The list may be empty or
// hold several values, which the tests use to break the rule of one value per attribute.
Bytes Attribute(const char* oid, std::initializer_list<Bytes> values) {
    return Sequence({Oid(oid), Set(values)});
}

const Bytes type = Oid("1.2.3.4");
const Bytes digest = OctetString(Bytes(32, 0x5A));
const Bytes time_value = Time("250601120000Z");

// Encodes the attributes under the constructed context tag 0, loads them into a list and runs the
// check on it.
TvsResult Check(std::initializer_list<Bytes> attributes, bool with_time) {
    const Bytes element = Tlv(0xA0, Concat(attributes));
    TvsList* list = nullptr;
    EXPECT_EQ(TvsAttributeListCreate(&list), 0);
    // Stays in place if loading fails. No test expects this code, so a load failure cannot pass
    // for an answer of the check.
    TvsResult rc = tvsErrUnknown;
    if (TvsAttributesLoad(tvsTagContext0Constructed, list, element.data(),
                          static_cast<std::uint32_t>(element.size())) == tvsOk) {
        // The expected type and digest are bare contents, without the tag and length that the
        // attribute values carry.
        const Bytes expected_type = OidContent("1.2.3.4");
        const Bytes expected_digest(32, 0x5A);
        const TvsSlice t = tvs_test::Slice(expected_type), d = tvs_test::Slice(expected_digest);
        const std::uint64_t when = Ticks(2025, 6, 1, 12, 0, 0);
        // A null time turns the signing time check off, which differs from passing a time that
        // does not match.
        rc = TvsCheckSignedAttributes(list, &t, &d, with_time ? &when : nullptr);
    }
    TvsListFree(list);
    return rc;
}

TEST(TvsSignerCheck, ChecksTheSignedAttributes) {
    const Bytes ct = Attribute(content_type, {type});
    const Bytes md = Attribute(message_digest, {digest});
    const Bytes st = Attribute(signing_time, {time_value});
    // Two values would be refused in a content type attribute, but this type is not one the check
    // looks at.
    const Bytes other = Attribute("1.2.840.113549.1.9.99", {Integer(1), Integer(2)});
    EXPECT_EQ(Check({ct, md}, false), tvsOk);
    EXPECT_EQ(Check({md, other, ct}, false), tvsOk); // any order, other types ignored
    EXPECT_EQ(Check({ct, md, st}, true), tvsOk);
    EXPECT_EQ(Check({ct, md, Attribute(signing_time, {Integer(1)})}, false), tvsOk); // ignored without a time
    // -18: a value of the right form that differs.
    EXPECT_EQ(Check({Attribute(content_type, {Oid("1.2.3.5")}), md}, false), tvsErrNotMatched);
    EXPECT_EQ(Check({ct, Attribute(message_digest, {OctetString(Bytes(32, 0x5B))})}, false),
              tvsErrNotMatched);
    // One second later than the expected time.
    EXPECT_EQ(Check({ct, md, Attribute(signing_time, {Time("250601120001Z")})}, true), tvsErrNotMatched);
    // The year has four digits here and two in time_value, so the comparison must be between
    // instants and not between encoded bytes.
    EXPECT_EQ(Check({ct, md, Attribute(signing_time, {Time("20250601120000Z")})}, true),
              tvsOk); // same instant
    // -4: anything else.
    EXPECT_EQ(Check({ct}, false), tvsErrInvalidFormat);
    EXPECT_EQ(Check({md}, false), tvsErrInvalidFormat);
    // Once a time is given, a missing signing time is an error.
    EXPECT_EQ(Check({ct, md}, true), tvsErrInvalidFormat);
    // A repeated attribute is refused even when both copies are correct.
    EXPECT_EQ(Check({ct, md, md}, false), tvsErrInvalidFormat);
    EXPECT_EQ(Check({ct, ct, md}, false), tvsErrInvalidFormat);
    // The same rule inside one attribute: two equal, correct values are still one too many.
    EXPECT_EQ(Check({Attribute(content_type, {type, type}), md}, false), tvsErrInvalidFormat);
    EXPECT_EQ(Check({Attribute(content_type, {Integer(1)}), md}, false), tvsErrInvalidFormat);
    EXPECT_EQ(Check({ct, Attribute(message_digest, {Integer(1)})}, false), tvsErrInvalidFormat);
    // The attribute is present but its SET is empty.
    EXPECT_EQ(Check({ct, Attribute(message_digest, {})}, false), tvsErrInvalidFormat);
    EXPECT_EQ(Check({ct, md, st, st}, true), tvsErrInvalidFormat);
    // The time has no seconds, so it is refused as malformed and not compared.
    EXPECT_EQ(Check({ct, md, Attribute(signing_time, {Time("2506011200Z")})}, true), tvsErrInvalidFormat);
    TvsList* empty = nullptr;
    ASSERT_EQ(TvsAttributeListCreate(&empty), 0);
    const TvsSlice t{type.data(), 1};
    // An empty list is a valid argument that lacks the required attributes, while the null list
    // below is an argument error.
    EXPECT_EQ(TvsCheckSignedAttributes(empty, &t, &t, nullptr), tvsErrInvalidFormat);
    EXPECT_EQ(TvsCheckSignedAttributes(nullptr, &t, &t, nullptr), tvsErrInvalidArgument);
    TvsListFree(empty);
}

} // namespace
