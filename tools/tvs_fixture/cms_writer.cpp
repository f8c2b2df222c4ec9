/*
 * Writes CMS signed messages, their time-stamp tokens, and the containers and catalogs that go
 * with them. SignedData makes one signer info per signer over the shared content, and each of
 * these digests the content, signs the attributes holding that digest, and then may attach a
 * token. The token is itself a signed message over the signature just made, so Token calls
 * SignerInfo again with tokens turned off, which ends the recursion. Switches alter values at
 * chosen points in this chain, so their place decides which check fails.
 */
#include "cms_writer.h"

#include "certificate_writer.h"
#include "streebog.h"

#include <stdexcept>

namespace tvs_fixture {

const char oid_signed_data[] = "1.2.840.113549.1.7.2";
const char oid_tst_info[] = "1.2.840.113549.1.9.16.1.4";

namespace {

const char oid_content_type[] = "1.2.840.113549.1.9.3";
const char oid_message_digest[] = "1.2.840.113549.1.9.4";
const char oid_signing_time[] = "1.2.840.113549.1.9.5";
const char oid_token_attribute[] = "1.3.6.1.4.1.311.3.3.1";

std::string SignatureAlgorithmOid(unsigned bits) {
    return bits == 256 ? "1.2.643.7.1.1.3.2" : "1.2.643.7.1.1.3.3";
}

// Puts encoded elements one after another in the given order and adds no tag, so callers wrap the
// result themselves.
Bytes Join(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Attribute(const std::string& oid, const Bytes& value) {
    return Sequence({Oid(oid), Set({value})});
}

// One signer info over `content` of type `content_type`; the token is made for its signature value.
Bytes SignerInfo(const SignerSpec& s, const std::string& content_type, const Bytes& content,
                 const std::vector<Bytes>& extra_signed_attributes = {});

Bytes Token(const TokenSpec& t, const Bytes& signature) {
    if (!t.signer)
        throw std::invalid_argument("time-stamp token without signer");
    // The token vouches for the signature value, not for the content. One extra byte changes the
    // digest while the token's own signature stays correct.
    Bytes imprinted = signature;
    if (t.wrong_imprint)
        imprinted.push_back(0);
    // The fields are version, policy, imprint of the signature, serial number and generation time.
    const Bytes tst_info = Sequence({
        Integer(1),
        Oid(MakerOid("9.1")),
        Sequence({DigestAlgorithm(256), OctetString(Streebog(256, imprinted))}),
        Integer(0x5151),
        Time(t.generation_time),
    });
    SignedDataSpec token;
    token.content_type = oid_tst_info;
    token.content = tst_info;
    token.digest_algorithms = {t.signer->key->bits};
    token.certificates = t.certificates;
    SignerSpec signer;
    signer.signer = t.signer;
    signer.digest_bits = t.signer->key->bits;
    // Without this, SignerInfo would ask for a token for the token's signature and never end.
    signer.no_token = true;
    // The signing time is passed as a signed attribute, separate from the generation time in the
    // content, so the two can be set apart.
    const Bytes time_attribute = Attribute(oid_signing_time, Time(t.signing_time));
    Bytes infos = SignerInfo(signer, oid_tst_info, tst_info, {time_attribute});
    // The same signer info appears twice, so the count is the only thing out of the ordinary.
    if (t.two_signers)
        infos = Join({infos, infos});
    const Bytes digests = Tlv(tag_set, DigestAlgorithm(t.signer->key->bits));
    const Bytes encapsulated = Sequence({Oid(oid_tst_info), Explicit(0, OctetString(tst_info))});
    Bytes certificates;
    for (const Bytes& c : t.certificates)
        certificates.insert(certificates.end(), c.begin(), c.end());
    // The certificate field is written here even when the list is empty, unlike in SignedData.
    const Bytes signed_data =
        Sequence({Integer(3), digests, encapsulated, Explicit(0, certificates), Tlv(tag_set, infos)});
    return ContentInfo(oid_signed_data, signed_data);
}

Bytes SignerInfo(const SignerSpec& s, const std::string& content_type, const Bytes& content,
                 const std::vector<Bytes>& extra_signed_attributes) {
    if (!s.signer || !s.signer->key)
        throw std::invalid_argument("signer info without signer");
    // The digest size chosen by the caller sets both the digest and the signature algorithm that
    // is named. The size of the key is not consulted.
    const unsigned bits = s.digest_bits;
    Bytes message_digest = Streebog(bits, content);
    // Changed before the attributes are signed, so the signature still fits them and only the
    // comparison with the content fails.
    if (s.wrong_message_digest)
        message_digest[0] ^= 0x01;
    std::vector<Bytes> attributes;
    if (!s.no_content_type)
        attributes.push_back(Attribute(oid_content_type, Oid(content_type)));
    attributes.push_back(Attribute(oid_message_digest, OctetString(message_digest)));
    if (s.two_message_digests)
        attributes.push_back(Attribute(oid_message_digest, OctetString(message_digest)));
    // Extra attributes must be added before the signature is made, since it covers the joined
    // list.
    attributes.insert(attributes.end(), extra_signed_attributes.begin(), extra_signed_attributes.end());
    const Bytes attribute_octets = Join(attributes);
    // Signed as a SET OF (0x31), stored as [0] constructed.
    Bytes signature = Sign(*s.signer->key, Streebog(bits, Tlv(tag_set, attribute_octets)));
    // Flipped before the token is made, so the token's imprint matches the altered value and only
    // the signer's own signature fails.
    if (s.bad_signature)
        signature[signature.size() / 2] ^= 0x01;
    const Bytes sid = s.issuer_and_serial
                          ? Sequence({Name(s.signer->subject), IntegerBytes(s.signer->serial)})
                          : Explicit(0, OctetString(s.signer->key_id));
    Bytes info = Concat({Integer(3), sid, DigestAlgorithm(bits), Tlv(0xA0, attribute_octets),
                         Sequence({Oid(SignatureAlgorithmOid(bits))}), OctetString(signature)});
    // The token needs the finished signature, so it goes into the unsigned attributes, tagged [1],
    // which the signature does not cover.
    if (!s.no_token) {
        const Bytes token = Token(s.token, signature);
        info = Concat({info, Tlv(0xA1, Attribute(oid_token_attribute, token))});
    }
    return Tlv(tag_sequence, info);
}

} // namespace

std::string StreebogOid(unsigned bits) {
    return bits == 256 ? "1.2.643.7.1.1.2.2" : "1.2.643.7.1.1.2.3";
}

Bytes DigestAlgorithm(unsigned bits) {
    return Sequence({Oid(StreebogOid(bits))});
}

Bytes ContentInfo(const std::string& content_type, const Bytes& content) {
    return Sequence({Oid(content_type), Explicit(0, content)});
}

// The listed digest algorithms come from the description and not from the signers, so a caller
// must keep them in step or can make them differ on purpose.
Bytes SignedData(const SignedDataSpec& spec) {
    Bytes digests;
    for (unsigned bits : spec.digest_algorithms) {
        const Bytes a = spec.digest_algorithm_null_parameters ? Sequence({Oid(StreebogOid(bits)), Null()})
                                                              : DigestAlgorithm(bits);
        digests.insert(digests.end(), a.begin(), a.end());
    }
    const Bytes encapsulated = Sequence({Oid(spec.content_type), Explicit(0, OctetString(spec.content))});
    std::vector<Bytes> infos;
    for (const SignerSpec& s : spec.signers)
        infos.push_back(SignerInfo(s, spec.content_type, spec.content));
    Bytes body = Concat({Integer(3), Tlv(tag_set, digests), encapsulated});
    // The certificate field is optional in CMS and is left out when there are none.
    if (!spec.certificates.empty())
        body = Concat({body, Explicit(0, Join(spec.certificates))});
    return Tlv(tag_sequence, Concat({body, Tlv(tag_set, Join(infos))}));
}

// The digest is stored as given, without a check that its length suits the named algorithm.
Bytes HashContainer(unsigned bits, const Bytes& digest) {
    return Sequence({DigestAlgorithm(bits), OctetString(digest)});
}

// Takes finished encodings and wraps them unchanged in one set, so one payload can carry several
// signed messages.
Bytes EmbeddedPayload(const std::vector<Bytes>& signed_datas) {
    return ContentInfo(MakerOid("3.1"), Tlv(tag_set, Join(signed_datas)));
}

// Nests sets of digests by algorithm. Entries keep the order of the input, and an empty list still
// gives an empty set.
Bytes CatalogContent(const std::vector<CatalogHashSet>& sets) {
    Bytes out;
    for (const CatalogHashSet& set : sets) {
        Bytes entries;
        for (const CatalogDigest& d : set.digests) {
            Bytes entry = OctetString(d.digest);
            // A digest without attributes is written alone, with no empty attribute set after it.
            if (!d.attributes.empty()) {
                Bytes attributes;
                for (const auto& [oid, value] : d.attributes) {
                    // The value must already be encoded, since it is placed behind its identifier
                    // as it is.
                    const Bytes a = Sequence({Oid(oid), value});
                    attributes.insert(attributes.end(), a.begin(), a.end());
                }
                entry = Concat({entry, Tlv(tag_set, attributes)});
            }
            const Bytes e = Tlv(tag_sequence, entry);
            entries.insert(entries.end(), e.begin(), e.end());
        }
        // Zero bits is a special case: it names Streebog-256 with an explicit NULL parameter,
        // where the usual form has no parameter.
        const Bytes algorithm =
            set.bits ? DigestAlgorithm(set.bits) : Sequence({Oid(StreebogOid(256)), Null()});
        const Bytes s = Sequence({algorithm, Tlv(tag_set, entries)});
        out.insert(out.end(), s.begin(), s.end());
    }
    return Tlv(tag_set, out);
}

} // namespace tvs_fixture
