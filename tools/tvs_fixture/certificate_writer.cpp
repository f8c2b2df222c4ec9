/*
 * Builds DER certificates from a description, including ones that break a single rule on purpose.
 * Certificate gathers the extensions, wraps them with names, dates and the subject's key into the
 * signed part, and signs the digest of that part with the issuer's key. Defects inside the signed
 * part therefore still carry a matching signature, while the outer algorithm and the signature
 * bits are changed separately. SelfSignedSpec and IssuedSpec fill in the usual descriptions, which
 * callers can alter before passing them on.
 */
#include "certificate_writer.h"

#include "streebog.h"

#include <stdexcept>
#include <utility>

namespace tvs_fixture {

namespace {

const char streebog256[] = "1.2.643.7.1.1.2.2";
const char streebog512[] = "1.2.643.7.1.1.2.3";

std::string KeyAlgorithm(unsigned bits) {
    return bits == 256 ? "1.2.643.7.1.1.1.1" : "1.2.643.7.1.1.1.2";
}

std::string SignatureAlgorithm(unsigned bits) {
    return bits == 256 ? "1.2.643.7.1.1.3.2" : "1.2.643.7.1.1.3.3";
}

// DER leaves out a value equal to its default, and critical defaults to false, so the flag is
// written only when true.
Bytes Extension(const std::string& oid, bool critical, const Bytes& value) {
    if (critical)
        return Sequence({Oid(oid), Boolean(true), OctetString(value)});
    return Sequence({Oid(oid), OctetString(value)});
}

Bytes OidSequence(const std::vector<std::string>& oids) {
    Bytes content;
    for (const std::string& o : oids) {
        const Bytes e = Oid(o);
        content.insert(content.end(), e.begin(), e.end());
    }
    return Tlv(tag_sequence, content);
}

// The keyUsage BIT STRING of the bits, without trailing zero bits.
Bytes KeyUsage(int bits) {
    // The highest set bit decides the length. For certificate and CRL signing (bits 5 and 6) it is
    // 6, which gives one octet 0x04 | 0x02 = 0x06 with 1 unused bit. With no bits set, one zero
    // octet with 7 unused bits results.
    int highest = 0;
    for (int b = 0; b < 16; ++b)
        if (bits & (1 << b))
            highest = b;
    Bytes octets(static_cast<std::size_t>(highest / 8 + 1), 0);
    // X.509 counts from the top of each octet, so bit 0 becomes 0x80 and bit 8 starts the second
    // octet.
    for (int b = 0; b <= highest; ++b)
        if (bits & (1 << b))
            octets[static_cast<std::size_t>(b / 8)] |= static_cast<std::uint8_t>(0x80 >> (b % 8));
    return BitString(octets, static_cast<std::uint8_t>(7 - highest % 8));
}

} // namespace

std::string MakerOid(const std::string& suffix) {
    return std::string(TVS_FIXTURE_MAKER_ARC) + ".1800." + suffix;
}

// Uses the 256-bit digest for both key sizes. An issuer's subject identifier and the authority
// identifier in what it signs both come from here, so they match.
Bytes KeyIdentifier(const GostKey& key) {
    const Bytes digest = Streebog(256, key.public_key);
    return Bytes(digest.begin(), digest.begin() + 20);
}

// The key sits in an OCTET STRING inside the BIT STRING, as GOST keys are stored in certificates.
Bytes PublicKeyInfo(const GostKey& key, bool digest_parameter) {
    const Bytes parameters =
        digest_parameter ? Sequence({Oid(key.curve_oid), Oid(key.bits == 256 ? streebog256 : streebog512)})
                         : Sequence({Oid(key.curve_oid)});
    return Sequence(
        {Sequence({Oid(KeyAlgorithm(key.bits)), parameters}), BitString(OctetString(key.public_key))});
}

Bytes Certificate(const CertificateSpec& s) {
    if (!s.key || !s.issuer_key)
        throw std::invalid_argument("certificate without keys: " + s.subject);
    // The signature algorithm follows the issuer's key. The subject's key may have the other size,
    // which affects only its own key information.
    const unsigned bits = s.issuer_key->bits;
    const Bytes inner = Sequence({Oid(SignatureAlgorithm(bits))});
    // X.509 names the signature algorithm twice and expects both to agree. The switches change
    // just the outer copy, which is not signed, and the other algorithm wins if both are set.
    Bytes outer = inner;
    if (s.outer_other_algorithm)
        outer = Sequence({Oid(SignatureAlgorithm(bits == 256 ? 512 : 256))});
    else if (s.outer_null_parameters)
        outer = Sequence({Oid(SignatureAlgorithm(bits)), Null()});

    Bytes extensions;
    auto add = [&](const Bytes& e) { extensions.insert(extensions.end(), e.begin(), e.end()); };
    // A negative setting follows ca. Setting 2 leaves out the cA flag, since false is its default,
    // so without a path length the extension holds an empty sequence.
    const int basic_constraints = s.basic_constraints >= 0 ? s.basic_constraints : (s.ca ? 1 : 0);
    if (basic_constraints) {
        Bytes content = basic_constraints == 1 ? Boolean(true) : Bytes{};
        if (s.path_length >= 0) {
            const Bytes length = Integer(static_cast<std::uint64_t>(s.path_length));
            content.insert(content.end(), length.begin(), length.end());
        }
        add(Extension("2.5.29.19", true, Tlv(tag_sequence, content)));
    }
    // keyCertSign and cRLSign for authorities, digitalSignature otherwise.
    if (s.key_usage != -2)
        add(Extension("2.5.29.15", true,
                      s.key_usage >= 0 ? KeyUsage(s.key_usage)
                      : s.ca           ? BitString({0x06}, 1)
                                       : BitString({0x80}, 7)));
    if (s.key_identifiers) {
        add(Extension("2.5.29.14", false, OctetString(KeyIdentifier(*s.key))));
        // The second identifier names the issuer's key, so it differs from the first unless both
        // keys are the same.
        if (s.two_subject_key_identifiers)
            add(Extension("2.5.29.14", false, OctetString(KeyIdentifier(*s.issuer_key))));
        // 0x80 is the context tag [0] that marks the key identifier among the fields of this
        // extension.
        add(Extension("2.5.29.35", false, Sequence({Tlv(0x80, KeyIdentifier(*s.issuer_key))})));
    }
    // An empty list leaves this extension out, whereas the purposes below have their own switch
    // and can be written with an empty list.
    if (!s.extended_key_usages.empty())
        add(Extension("2.5.29.37", false, OidSequence(s.extended_key_usages)));
    if (s.purposes)
        add(Extension(MakerOid("2.1"), false, OidSequence(s.purpose_oids)));
    // X.509 has a verifier refuse a certificate with a critical extension it does not know.
    if (s.critical_unknown_extension)
        add(Extension(MakerOid("9.9"), true, OctetString(Text("unknown"))));

    // The order of the fields is fixed by X.509, and version 3 is encoded as 2. The serial octets
    // go in as given, so odd encodings can be produced.
    const Bytes tbs = Sequence({
        Explicit(0, Integer(2)),
        IntegerBytes(s.serial),
        inner,
        Name(s.issuer),
        Sequence({Time(s.not_before), Time(s.not_after)}),
        Name(s.subject),
        PublicKeyInfo(*s.key, s.key_digest_parameter),
        Explicit(3, Tlv(tag_sequence, extensions)),
    });
    // The digest covers the complete encoding with its tag and length. The bit is flipped
    // afterwards, which leaves the structure and the signature's length intact.
    Bytes signature = Sign(*s.issuer_key, Streebog(bits, tbs));
    if (s.bad_signature)
        signature[signature.size() / 2] ^= 0x01;
    return Sequence({tbs, outer, BitString(signature)});
}

// The description keeps the pointer, so the key must outlive every use of it.
CertificateSpec SelfSignedSpec(const std::string& subject, const GostKey* key, Bytes serial) {
    CertificateSpec s;
    s.subject = s.issuer = subject;
    s.key = s.issuer_key = key;
    s.ca = true;
    s.serial = std::move(serial);
    return s;
}

// ca stays false here, so a caller that wants an intermediate authority has to set it.
CertificateSpec IssuedSpec(const std::string& issuer_subject, const GostKey* issuer_key,
                           const std::string& subject, const GostKey* key, Bytes serial) {
    CertificateSpec s;
    s.subject = subject;
    s.issuer = issuer_subject;
    s.issuer_key = issuer_key;
    s.key = key;
    s.serial = std::move(serial);
    return s;
}

} // namespace tvs_fixture
