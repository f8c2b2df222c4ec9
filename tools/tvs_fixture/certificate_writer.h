// X.509 v3 certificates with GOST R 34.10-2012 keys, signed through the engine, with one switch per
// defect the parser's tests need.
#pragma once

#include "der_writer.h"
#include "openssl_signer.h"

#include <string>
#include <vector>

namespace tvs_fixture {

struct CertificateSpec {
    std::string subject;                 // common name
    const GostKey* key = nullptr;        // the subject's key
    std::string issuer;                  // issuer common name (the subject for a self-signed one)
    const GostKey* issuer_key = nullptr; // signs the certificate
    Bytes serial{0x01};                  // INTEGER content octets, as they are
    bool ca = false;
    std::string not_before = "200101000000Z";
    std::string not_after = "491231235959Z";
    bool key_digest_parameter = true;   // name the digest in the key parameters
    bool outer_null_parameters = false; // a NULL parameter in the outer signature algorithm only
    bool outer_other_algorithm = false; // the other key size's algorithm outside
    bool key_identifiers = true;        // subject and authority key identifiers
    bool two_subject_key_identifiers = false;
    bool purposes = false; // the maker's custom purposes extension
    std::vector<std::string> purpose_oids;
    std::vector<std::string> extended_key_usages;
    bool critical_unknown_extension = false;
    bool bad_signature = false; // one signature byte flipped
    // Switches of the chain validation cases.
    int key_usage = -1;         // keyUsage bits (bit n of X.509 is 1 << n); -1: by `ca`; -2: none
    int basic_constraints = -1; // -1: by `ca`; 0: none; 1: cA true; 2: present with cA false
    long long path_length = -1; // pathLenConstraint, -1: none
};

// keyUsage bits.
enum : int {
    key_usage_digital_signature = 1 << 0,
    key_usage_key_encipherment = 1 << 2,
    key_usage_key_cert_sign = 1 << 5,
    key_usage_crl_sign = 1 << 6,
};

// The maker's identifier P.1800.<suffix>.
std::string MakerOid(const std::string& suffix);
// A key identifier: the first 20 bytes of the Streebog-256 digest of the key.
Bytes KeyIdentifier(const GostKey& key);
// The subjectPublicKeyInfo of a key.
Bytes PublicKeyInfo(const GostKey& key, bool digest_parameter);
Bytes Certificate(const CertificateSpec& spec);

// The description of a self-signed CA certificate.
CertificateSpec SelfSignedSpec(const std::string& subject, const GostKey* key, Bytes serial);
// The description of a certificate that the issuer (its subject and key) signs for `key`.
CertificateSpec IssuedSpec(const std::string& issuer_subject, const GostKey* issuer_key,
                           const std::string& subject, const GostKey* key, Bytes serial);

} // namespace tvs_fixture
