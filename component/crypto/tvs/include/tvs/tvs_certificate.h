// The X.509 certificate parser of the core: structure and a few consistency rules only (outer and
// inner signature algorithms equal, GOST key parameters consistent). Signatures, validity, usages,
// purposes and names are judged by chain validation and the GOST adapter.
#pragma once

#include "tvs/tvs_oid.h"
#include "tvs/tvs_types.h"

#include <cstdint>

// A parsed certificate. Every slice points into the parsed DER bytes, which must outlive the record;
// only the purposes array is owned by the record.
struct TvsCertificateRecord {
    std::uint64_t version;                      // 0 when the version element is absent
    TvsSlice serial_number;                     // INTEGER content octets exactly as encoded
    TvsAlgorithmIdentifier signature_algorithm; // inside the signed part
    TvsSlice issuer;                            // whole Name element
    std::uint64_t not_before;                   // ticks
    std::uint64_t not_after;
    TvsSlice subject;    // whole Name element
    TvsSlice public_key; // subjectPublicKey BIT STRING content, unused-bits octet first
    TvsAlgorithmIdentifier public_key_algorithm;
    struct {
        int present;
        int critical;
        TvsSlice key_identifier;
        TvsSlice issuer_or_serial; // authorityCertIssuer or authorityCertSerialNumber, whichever came last
    } authority_key_identifier;
    struct {
        int present;
        int critical;
        TvsSlice key_identifier;
    } subject_key_identifier;
    struct {
        int present;
        int critical;
        int ca;
        std::uint64_t path_length; // all bits set when absent
    } basic_constraints;
    struct {
        int present;
        int critical;
        std::uint32_t unused_bits;
        TvsSlice bits; // the BIT STRING content after its first octet
    } key_usage;
    struct {
        int present;
        int critical;
        int server_auth;
        int client_auth;
        int code_signing;
        int email_protection;
        int time_stamping;
        int ocsp_signing;
        int any;
        std::uint32_t count; // usage identifiers listed
    } extended_key_usage;
    struct {
        int present;
        TvsSlice identifier;
        int critical;
        TvsSlice value; // kept raw, never interpreted
    } crl_distribution_points;
    struct {
        int present;
        int critical;
        TvsSlice* purposes; // owned array of identifier slices
        std::uint32_t count;
    } custom_purposes;
    std::uint32_t unrecognised_extensions;
    std::uint32_t unrecognised_critical_extensions;
    TvsSlice signed_part; // the whole TBSCertificate element
    TvsAlgorithmIdentifier outer_signature_algorithm;
    TvsSlice signature_value; // signatureValue BIT STRING content, unused-bits octet first
};

// A trusted root as verifiers keep it: an owned copy of the DER bytes and the record parsed from it.
struct TvsCertificateEntry {
    std::uint8_t* der;
    std::uint32_t length;
    TvsCertificateRecord record;
};

// Parser status: 0; 2 malformed; 3 no record; 4 out of memory; 6 unacceptable (outer and inner
// signature algorithm differ, GOST key parameters inconsistent). On success the record is replaced
// (its previous purposes array released); on failure it is left as it was.
int AsndParseAndValidateCertificate(TvsCertificateRecord* record, const std::uint8_t* der,
                                    std::uint32_t length);
// All fields zero, the path length constraint all ones.
void AsndCertificateRecordInit(TvsCertificateRecord* record);
// Releases the purposes array and empties the purpose fields.
void AsndCertificateRecordFree(TvsCertificateRecord* record);

// A SEQUENCE of an OBJECT IDENTIFIER and at most one further element (the parameters, kept whole).
int AsndReadAlgorithmIdentifier(TvsSlice* cursor, TvsAlgorithmIdentifier* algorithm);
// A SEQUENCE of an OBJECT IDENTIFIER, an optional BOOLEAN (one octet, 0x00 or 0xFF) and an OCTET
// STRING whose content is the value.
int AsndReadExtension(TvsSlice* cursor, TvsSlice* identifier, int* critical, TvsSlice* value);
// GOST key parameters: exactly a SEQUENCE of the curve identifier and an optional digest identifier
// (empty when absent).
int AsndReadGostKeyParameters(const TvsSlice* parameters, TvsSlice* curve, TvsSlice* digest);
// The key octets (X then Y, as the certificate stores them) from the subjectPublicKey content: unused
// bits 0, then exactly one OCTET STRING.
int AsndReadGostPublicKey(const TvsSlice* public_key, TvsSlice* key);

// Copies the bytes and parses the copy: -7 when the copy cannot be had or the length is 0, -4 when
// parsing fails. On success the entry's previous contents are released first.
TvsResult TvsCertificateEntryLoad(const std::uint8_t* der, std::uint32_t length, TvsCertificateEntry* entry);
// Releases the copy and the record's purposes (the entry itself is not freed).
void TvsCertificateEntryFree(TvsCertificateEntry* entry);
// Releases every entry, then the array (a TvsAlloc block).
void TvsCertificateEntriesFree(TvsCertificateEntry* entries, std::uint32_t count);
