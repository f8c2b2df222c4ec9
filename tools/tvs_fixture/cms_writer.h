// CMS signatures in the form the signature library reads (not RFC 5652's defaults): every signer is
// named by its subject key identifier inside a [0] constructed element around one OCTET STRING, every
// AlgorithmIdentifier is written without parameters, the signature value is the engine's s || r, and
// every signer carries a time-stamp token in its unsigned attribute 1.3.6.1.4.1.311.3.3.1. One switch
// per deviation the verdict tests need.
#pragma once

#include "der_writer.h"
#include "openssl_signer.h"

#include <string>
#include <vector>

namespace tvs_fixture {

// A certificate with the key that signs for it.
struct Identity {
    const GostKey* key = nullptr;
    Bytes certificate;
    Bytes key_id; // its subject key identifier
    std::string subject;
    Bytes serial;
};

// The time-stamp token of one signer.
struct TokenSpec {
    const Identity* signer = nullptr;
    std::vector<Bytes> certificates;            // carried in the token (the signer and its intermediates)
    std::string signing_time = "250601120000Z"; // signingTime T of the token's signer (UTCTime)
    std::string generation_time = "20250601120000Z";
    bool wrong_imprint = false; // the message imprint of other bytes
    bool two_signers = false;   // the token's signer info twice
};

struct SignerSpec {
    const Identity* signer = nullptr;
    unsigned digest_bits = 256;     // the signer's Streebog size (digest and signature algorithm)
    bool issuer_and_serial = false; // sid as issuer and serial number
    bool no_token = false;
    bool two_message_digests = false;
    bool wrong_message_digest = false; // a messageDigest of the right length and wrong bytes
    bool no_content_type = false;
    bool bad_signature = false; // one signature byte flipped
    TokenSpec token;
};

struct SignedDataSpec {
    std::string content_type; // eContentType, dotted
    Bytes content;            // eContent octets
    std::vector<unsigned> digest_algorithms{256};
    bool digest_algorithm_null_parameters = false; // digestAlgorithms with explicit NULL parameters
    std::vector<Bytes> certificates;               // carried: signers and intermediates, never the root
    std::vector<SignerSpec> signers;
};

// Identifiers.
extern const char oid_signed_data[];
extern const char oid_tst_info[];
std::string StreebogOid(unsigned bits);

// AlgorithmIdentifier of a Streebog size without parameters.
Bytes DigestAlgorithm(unsigned bits);
// ContentInfo: SEQUENCE of the content type and [0] around the content.
Bytes ContentInfo(const std::string& content_type, const Bytes& content);
// The SignedData SEQUENCE.
Bytes SignedData(const SignedDataSpec& spec);
// The embedded hash container {AlgorithmIdentifier, OCTET STRING digest}.
Bytes HashContainer(unsigned bits, const Bytes& digest);
// The payload of an embedded signature block: ContentInfo P.1800.3.1 whose [0] holds a SET of the
// SignedData elements.
Bytes EmbeddedPayload(const std::vector<Bytes>& signed_datas);

// A signatures catalog's hash set: its digest size (0 writes a NULL parameter on Streebog 256) and
// digests, each with attributes {identifier, element} or none.
struct CatalogDigest {
    Bytes digest;
    std::vector<std::pair<std::string, Bytes>> attributes;
};
struct CatalogHashSet {
    unsigned bits = 256;
    std::vector<CatalogDigest> digests;
};
Bytes CatalogContent(const std::vector<CatalogHashSet>& sets);

} // namespace tvs_fixture
