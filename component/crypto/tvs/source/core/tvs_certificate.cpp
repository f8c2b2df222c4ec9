/*
 * Parses DER certificates into records whose slices point into the input bytes, so those bytes
 * must outlive the record. AsndParseAndValidateCertificate splits the outer sequence and hands the
 * signed part to ReadTbsCertificate, which passes extensions one by one to the table in
 * ApplyExtension; algorithm agreement and GOST key parameters are checked last. The signature
 * value is stored but not verified. The custom purposes array is the one allocation a record owns.
 * TvsCertificateEntry pairs a record with its own copy of the DER bytes.
 */
#include "tvs/tvs_certificate.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_asn.h"

#include <cstring>

namespace {

// Reads three optional fields in the fixed order of their tags 0, 1 and 2. A field out of order is
// left over in the sequence and makes the extension malformed.
int ReadAuthorityKeyIdentifier(const TvsSlice& value, TvsCertificateRecord* r) {
    TvsSlice seq;
    if (!AsndExpectExactly(&value, &seq, tvsTagSequence))
        return tvsParseMalformed;
    int present = 0;
    if (!AsndReadOptional(&seq, &r->authority_key_identifier.key_identifier, &present, tvsTagContext0))
        return tvsParseMalformed;
    TvsSlice issuer;
    if (!AsndReadOptional(&seq, &issuer, &present, tvsTagContext1Constructed))
        return tvsParseMalformed;
    if (present) {
        // The issuer field must hold exactly one SEQUENCE. The slice stored is the field's
        // content, so it still includes that SEQUENCE's own header.
        if (!AsndExpectExactly(&issuer, nullptr, tvsTagSequence))
            return tvsParseMalformed;
        r->authority_key_identifier.issuer_or_serial = issuer;
    }
    TvsSlice serial;
    if (!AsndReadOptional(&seq, &serial, &present, tvsTagContext2))
        return tvsParseMalformed;
    // Issuer and serial share one field, so when both are present the serial, read second, is what
    // remains.
    if (present)
        r->authority_key_identifier.issuer_or_serial = serial;
    return seq.length == 0 ? tvsParseOk : tvsParseMalformed;
}

// Both fields are optional, so an empty SEQUENCE is accepted: ca stays 0 and path_length keeps the
// all-ones value set by AsndCertificateRecordInit, which tells an absent length from a length of
// 0.
int ReadBasicConstraints(const TvsSlice& value, TvsCertificateRecord* r) {
    TvsSlice seq;
    if (!AsndExpectExactly(&value, &seq, tvsTagSequence))
        return tvsParseMalformed;
    TvsSlice content;
    int present = 0;
    if (!AsndReadOptional(&seq, &content, &present, tvsTagBoolean))
        return tvsParseMalformed;
    if (present && !AsndReadBooleanContent(&content, &r->basic_constraints.ca))
        return tvsParseMalformed;
    if (!AsndReadOptional(&seq, &content, &present, tvsTagInteger))
        return tvsParseMalformed;
    if (present && !AsndReadUInt64(&content, &r->basic_constraints.path_length))
        return tvsParseMalformed;
    return seq.length == 0 ? tvsParseOk : tvsParseMalformed;
}

int ReadKeyUsage(const TvsSlice& value, TvsCertificateRecord* r) {
    TvsSlice bits;
    // The first content byte of a BIT STRING is the number of unused low bits in its last byte, at
    // most 7. The length is tested before that byte is read.
    if (!AsndExpectExactly(&value, &bits, tvsTagBitString) || bits.length == 0 || bits.data[0] > 7)
        return tvsParseMalformed;
    const std::uint32_t unused = bits.data[0];
    // DER wants the unused bits to be zero. With unused = 5 the mask is 31: a last byte of 0xA0
    // passes, 0xA1 does not.
    if (bits.length > 1 && (bits.data[bits.length - 1] & ((1u << unused) - 1)) != 0)
        return tvsParseMalformed;
    r->key_usage.unused_bits = unused;
    r->key_usage.bits = TvsSlice{bits.data + 1, bits.length - 1};
    return tvsParseOk;
}

// Sets one flag for each usage in the table. Identifiers outside the table set no flag but still
// raise count, so a count above the number of set flags shows that others were named.
int ReadExtKeyUsage(const TvsSlice& value, TvsCertificateRecord* r) {
    TvsSlice seq;
    if (!AsndExpectExactly(&value, &seq, tvsTagSequence))
        return tvsParseMalformed;
    auto& eku = r->extended_key_usage;
    struct Usage {
        const TvsSlice* oid;
        int* flag;
    };
    const Usage usages[] = {
        {&TvsOidKpServerAuth, &eku.server_auth},     {&TvsOidKpClientAuth, &eku.client_auth},
        {&TvsOidKpCodeSigning, &eku.code_signing},   {&TvsOidKpEmailProtection, &eku.email_protection},
        {&TvsOidKpTimeStamping, &eku.time_stamping}, {&TvsOidKpOcspSigning, &eku.ocsp_signing},
        {&TvsOidAnyExtendedKeyUsage, &eku.any},
    };
    while (seq.length) {
        TvsSlice oid;
        if (!AsndExpect(&seq, &oid, tvsTagObjectIdentifier))
            return tvsParseMalformed;
        ++eku.count;
        for (const Usage& u : usages) {
            if (AsndSliceEqual(oid, *u.oid)) {
                if (*u.flag)
                    return tvsParseMalformed; // a usage named twice
                *u.flag = 1;
            }
        }
    }
    return tvsParseOk;
}

// Read twice: a counting pass, then a filling pass into an array of that many identifiers.
int ReadCustomPurposes(const TvsSlice& value, TvsCertificateRecord* r) {
    TvsSlice seq;
    if (!AsndExpectExactly(&value, &seq, tvsTagSequence))
        return tvsParseMalformed;
    std::uint32_t count = 0;
    // The loop walks a copy of the slice, so seq still stands at the first identifier for the
    // filling pass.
    for (TvsSlice cursor = seq; cursor.length; ++count)
        if (!AsndExpect(&cursor, nullptr, tvsTagObjectIdentifier))
            return tvsParseMalformed;
    // An empty SEQUENCE asks for an array of no identifiers, which cannot be had.
    auto* purposes = static_cast<TvsSlice*>(TvsAlloc(std::size_t{count} * sizeof(TvsSlice)));
    if (!purposes)
        return tvsParseOutOfMemory;
    std::uint32_t filled = 0;
    for (TvsSlice cursor = seq; cursor.length; ++filled) {
        // The bound is tested before the slot is used, so the filling pass cannot write beyond the
        // counted array.
        if (filled == count || !AsndExpect(&cursor, &purposes[filled], tvsTagObjectIdentifier)) {
            TvsFree(purposes);
            return tvsParseCountChanged;
        }
    }
    if (filled != count) {
        TvsFree(purposes);
        return tvsParseCountChanged;
    }
    // From here the record owns the array, and AsndCertificateRecordFree gives it back.
    r->custom_purposes.purposes = purposes;
    r->custom_purposes.count = count;
    return tvsParseOk;
}

// Finds the extension by its identifier in a table that pairs each known one with its flags in the
// record and its reader. An unknown extension is only counted, even a critical one, and does not
// fail the parse.
int ApplyExtension(const TvsSlice& oid, int critical, const TvsSlice& value, TvsCertificateRecord* r) {
    struct Known {
        const TvsSlice* oid;
        int* present;
        int* critical;
        int (*read)(const TvsSlice&, TvsCertificateRecord*);
    };
    const Known known[] = {
        {&TvsOidAuthorityKeyIdentifier, &r->authority_key_identifier.present,
         &r->authority_key_identifier.critical, ReadAuthorityKeyIdentifier},
        {&TvsOidSubjectKeyIdentifier, &r->subject_key_identifier.present, &r->subject_key_identifier.critical,
         [](const TvsSlice& v, TvsCertificateRecord* rec) {
             return AsndExpectExactly(&v, &rec->subject_key_identifier.key_identifier, tvsTagOctetString)
                        ? int{tvsParseOk}
                        : int{tvsParseMalformed};
         }},
        {&TvsOidBasicConstraints, &r->basic_constraints.present, &r->basic_constraints.critical,
         ReadBasicConstraints},
        {&TvsOidKeyUsage, &r->key_usage.present, &r->key_usage.critical, ReadKeyUsage},
        {&TvsOidExtKeyUsage, &r->extended_key_usage.present, &r->extended_key_usage.critical,
         ReadExtKeyUsage},
        {&TvsOidCrlDistributionPoints, &r->crl_distribution_points.present,
         &r->crl_distribution_points.critical,
         [](const TvsSlice& v, TvsCertificateRecord* rec) {
             rec->crl_distribution_points.value = v;
             return int{tvsParseOk};
         }},
        {&TvsCertificateExtensionCustomPurposes, &r->custom_purposes.present, &r->custom_purposes.critical,
         ReadCustomPurposes},
    };
    for (const Known& k : known) {
        if (!AsndSliceEqual(oid, *k.oid))
            continue;
        // Tested before reading: a second custom purposes extension would otherwise replace the
        // pointer to an array the record already owns.
        if (*k.present)
            return tvsParseMalformed; // a second occurrence
        // The present and critical flags are set only after the reader succeeds, so a set flag
        // means the fields were read in full.
        const int status = k.read(value, r);
        if (status != tvsParseOk)
            return status;
        *k.present = 1;
        *k.critical = critical;
        // Comparing addresses is enough here, because the table entry holds the address of this
        // very constant.
        if (k.oid == &TvsOidCrlDistributionPoints)
            r->crl_distribution_points.identifier = oid;
        return tvsParseOk;
    }
    // A critical unknown extension raises both counters, so the second is a part of the first.
    ++r->unrecognised_extensions;
    if (critical)
        ++r->unrecognised_critical_extensions;
    return tvsParseOk;
}

// Reads the fields in their fixed order from one moving cursor, body. The input includes the outer
// SEQUENCE header, and bytes left behind it or behind the last field make the certificate
// malformed.
int ReadTbsCertificate(const TvsSlice& tbs, TvsCertificateRecord* r) {
    TvsSlice outer = tbs;
    TvsSlice body;
    if (!AsndExpect(&outer, &body, tvsTagSequence) || outer.length != 0)
        return tvsParseMalformed;
    TvsSlice content;
    int present = 0;
    if (!AsndReadOptional(&body, &content, &present, tvsTagContext0Constructed))
        return tvsParseMalformed;
    // Without a version field the record keeps 0 from its initialisation, which is how X.509
    // encodes version 1.
    if (present) {
        TvsSlice integer;
        if (!AsndExpectExactly(&content, &integer, tvsTagInteger) || !AsndReadUInt64(&integer, &r->version))
            return tvsParseMalformed;
    }
    if (!AsndExpect(&body, &r->serial_number, tvsTagInteger))
        return tvsParseMalformed;
    if (AsndReadAlgorithmIdentifier(&body, &r->signature_algorithm) != tvsParseOk)
        return tvsParseMalformed;
    // Kept as a whole element with its header, like the subject below; the names inside are not
    // taken apart here.
    if (!AsndReadElement(&body, &r->issuer, nullptr, nullptr))
        return tvsParseMalformed;
    TvsSlice validity;
    // The two times are read in order from the same cursor, and nothing may follow them.
    if (!AsndExpect(&body, &validity, tvsTagSequence) || !AsndReadTime(&validity, &r->not_before) ||
        !AsndReadTime(&validity, &r->not_after) || validity.length != 0)
        return tvsParseMalformed;
    if (!AsndReadElement(&body, &r->subject, nullptr, nullptr))
        return tvsParseMalformed;
    TvsSlice spki;
    // public_key is the raw BIT STRING content, so it still begins with the unused-bits byte that
    // AsndReadGostPublicKey checks and strips.
    if (!AsndExpect(&body, &spki, tvsTagSequence) ||
        AsndReadAlgorithmIdentifier(&spki, &r->public_key_algorithm) != tvsParseOk ||
        !AsndExpect(&spki, &r->public_key, tvsTagBitString) || spki.length != 0)
        return tvsParseMalformed;
    // Issuer and subject unique identifiers in their constructed form are skipped.
    if (!AsndReadOptional(&body, nullptr, &present, tvsTagContext1Constructed) ||
        !AsndReadOptional(&body, nullptr, &present, tvsTagContext2Constructed))
        return tvsParseMalformed;
    TvsSlice extensions;
    if (!AsndReadOptional(&body, &extensions, &present, tvsTagContext3Constructed))
        return tvsParseMalformed;
    if (present) {
        TvsSlice list;
        if (!AsndExpectExactly(&extensions, &list, tvsTagSequence))
            return tvsParseMalformed;
        while (list.length) {
            TvsSlice oid, value;
            int critical = 0;
            // Moves list past one extension in each round. The status is returned unchanged, so
            // running out of memory in ReadCustomPurposes is not reported as malformed input.
            int status = AsndReadExtension(&list, &oid, &critical, &value);
            if (status == tvsParseOk)
                status = ApplyExtension(oid, critical, value, r);
            if (status != tvsParseOk)
                return status;
        }
    }
    return body.length == 0 ? tvsParseOk : tvsParseMalformed;
}

// The GOST key parameters of a 2012 key: its curve fits the key size and its digest the curve.
int CheckGostKey(const TvsCertificateRecord& r) {
    const TvsSlice& algorithm = r.public_key_algorithm.identifier;
    const bool key256 = AsndSliceEqual(algorithm, TvsOidGost3410_2012_256);
    const bool key512 = AsndSliceEqual(algorithm, TvsOidGost3410_2012_512);
    // Keys of other algorithms have no GOST parameters to compare and pass.
    if (!key256 && !key512)
        return tvsParseOk;
    if (r.public_key_algorithm.parameters.length == 0)
        return tvsParseUnacceptable;
    TvsSlice curve, digest;
    if (AsndReadGostKeyParameters(&r.public_key_algorithm.parameters, &curve, &digest) != tvsParseOk)
        return tvsParseMalformed;
    const std::uint32_t id = TvsGostAlgorithmOfCurve(&curve);
    // Ids 1 to 4 go with 256-bit keys and 5 to 7 with 512-bit keys. An id of 0 fits neither range
    // and is refused.
    if (key256 ? (id < 1 || id > 4) : (id < 5 || id > 7))
        return tvsParseUnacceptable;
    const TvsSlice& expected = key256 ? TvsOidGost3411_2012_256 : TvsOidGost3411_2012_512;
    // For ids 1 to 3 the digest is required; from 4 on it may be absent but must match if given. A
    // 256-bit key with id 2 and no digest is refused, the same key with id 4 is accepted.
    if (id <= 3) // CryptoPro curves name their digest
        return digest.length != 0 && AsndSliceEqual(digest, expected) ? tvsParseOk : tvsParseUnacceptable;
    return digest.length == 0 || AsndSliceEqual(digest, expected) ? tvsParseOk : tvsParseUnacceptable;
}

} // namespace

// Must run before a record is first parsed into or freed, since both read its purposes pointer.
void AsndCertificateRecordInit(TvsCertificateRecord* record) {
    if (!record)
        return;
    std::memset(record, 0, sizeof(*record));
    // All ones stands for an absent path length, because 0 is a real value.
    record->basic_constraints.path_length = ~std::uint64_t{0};
}

// Frees only the purposes array; the slices are left alone because they point into bytes owned
// elsewhere. Clearing the pointer makes a second call harmless.
void AsndCertificateRecordFree(TvsCertificateRecord* record) {
    if (!record)
        return;
    TvsFree(record->custom_purposes.purposes);
    record->custom_purposes.purposes = nullptr;
    record->custom_purposes.count = 0;
    record->custom_purposes.present = 0;
    record->custom_purposes.critical = 0;
}

int AsndReadAlgorithmIdentifier(TvsSlice* cursor, TvsAlgorithmIdentifier* algorithm) {
    TvsSlice seq;
    TvsAlgorithmIdentifier result{};
    if (!algorithm || !AsndExpect(cursor, &seq, tvsTagSequence) ||
        !AsndExpect(&seq, &result.identifier, tvsTagObjectIdentifier))
        return tvsParseMalformed;
    // Parameters are optional and may be a single element of whatever type. When absent, the slice
    // stays empty.
    if (seq.length && (!AsndReadElement(&seq, &result.parameters, nullptr, nullptr) || seq.length != 0))
        return tvsParseMalformed;
    *algorithm = result;
    return tvsParseOk;
}

// Takes one extension off the cursor. The outputs are written together at the end, so a malformed
// extension leaves them untouched.
int AsndReadExtension(TvsSlice* cursor, TvsSlice* identifier, int* critical, TvsSlice* value) {
    TvsSlice seq, oid, flag, octets;
    int present = 0;
    int is_critical = 0;
    if (!identifier || !critical || !value || !AsndExpect(cursor, &seq, tvsTagSequence) ||
        !AsndExpect(&seq, &oid, tvsTagObjectIdentifier) ||
        !AsndReadOptional(&seq, &flag, &present, tvsTagBoolean))
        return tvsParseMalformed;
    // An absent flag means not critical, the default in X.509.
    if (present && !AsndReadBooleanContent(&flag, &is_critical))
        return tvsParseMalformed;
    if (!AsndExpect(&seq, &octets, tvsTagOctetString) || seq.length != 0)
        return tvsParseMalformed;
    *identifier = oid;
    *critical = is_critical;
    *value = octets;
    return tvsParseOk;
}

int AsndReadGostKeyParameters(const TvsSlice* parameters, TvsSlice* curve, TvsSlice* digest) {
    if (!parameters || !curve || !digest)
        return tvsParseMissingArgument;
    // Works on a copy, so the caller's slice is not moved.
    TvsSlice cursor = *parameters;
    TvsSlice seq, c, d{};
    int present = 0;
    if (!AsndExpect(&cursor, &seq, tvsTagSequence) || cursor.length != 0 ||
        !AsndExpect(&seq, &c, tvsTagObjectIdentifier) ||
        !AsndReadOptional(&seq, &d, &present, tvsTagObjectIdentifier) || seq.length != 0)
        return tvsParseMalformed;
    *curve = c;
    *digest = present ? d : TvsSlice{};
    return tvsParseOk;
}

// Strips both wrappers around a GOST key: the unused-bits byte of the BIT STRING, which must be 0
// because the key is whole bytes, and the OCTET STRING within it.
int AsndReadGostPublicKey(const TvsSlice* public_key, TvsSlice* key) {
    if (!public_key || !key)
        return tvsParseMissingArgument;
    if (public_key->length == 0 || public_key->data[0] != 0)
        return tvsParseMalformed;
    const TvsSlice rest{public_key->data + 1, public_key->length - 1};
    return AsndExpectExactly(&rest, key, tvsTagOctetString) ? tvsParseOk : tvsParseMalformed;
}

int AsndParseAndValidateCertificate(TvsCertificateRecord* record, const std::uint8_t* der,
                                    std::uint32_t length) {
    if (!record || !der)
        return tvsParseMissingArgument;
    // Everything is parsed into a local record, so a failure leaves the caller's record as it was.
    TvsCertificateRecord r;
    AsndCertificateRecordInit(&r);
    TvsSlice input{der, length};
    TvsSlice body;
    int status = tvsParseMalformed;
    // The outer sequence must use up the whole input. signed_part keeps its own header, since that
    // is the complete element ReadTbsCertificate expects.
    if (AsndExpect(&input, &body, tvsTagSequence) && input.length == 0 &&
        AsndReadElement(&body, &r.signed_part, nullptr, nullptr)) {
        TvsAlgorithmIdentifier outer{};
        if (AsndReadAlgorithmIdentifier(&body, &outer) == tvsParseOk &&
            AsndExpect(&body, &r.signature_value, tvsTagBitString) && body.length == 0) {
            r.outer_signature_algorithm = outer;
            status = ReadTbsCertificate(r.signed_part, &r);
        }
    }
    // X.509 names the signature algorithm both inside and outside the signed part, and the two
    // must agree byte for byte. Absent parameters and an encoded NULL count as different.
    if (status == tvsParseOk &&
        (!AsndSliceEqual(r.outer_signature_algorithm.identifier, r.signature_algorithm.identifier) ||
         !AsndSliceEqual(r.outer_signature_algorithm.parameters, r.signature_algorithm.parameters)))
        status = tvsParseUnacceptable;
    if (status == tvsParseOk)
        status = CheckGostKey(r);
    if (status != tvsParseOk) {
        // Custom purposes may already have been allocated when a later extension or check fails.
        AsndCertificateRecordFree(&r);
        return status;
    }
    // The caller's old purposes array is freed before it is overwritten, so the record must have
    // been initialised. Ownership of the new array moves with the assignment, and r must not be
    // freed afterwards.
    AsndCertificateRecordFree(record);
    *record = r;
    return tvsParseOk;
}

TvsResult TvsCertificateEntryLoad(const std::uint8_t* der, std::uint32_t length, TvsCertificateEntry* entry) {
    if (!entry || (!der && length))
        return tvsErrInvalidArgument;
    // The copy is made before parsing, so the record's slices point into memory that the entry
    // will own and the caller may drop its bytes.
    auto* copy = static_cast<std::uint8_t*>(TvsAlloc(length));
    if (!copy)
        return tvsErrBadAlloc;
    std::memcpy(copy, der, length);
    TvsCertificateRecord record;
    AsndCertificateRecordInit(&record);
    if (AsndParseAndValidateCertificate(&record, copy, length) != tvsParseOk) {
        TvsFree(copy);
        return tvsErrInvalidFormat;
    }
    // The old contents go only once the new certificate has parsed, so a failed load keeps the
    // entry unchanged. The entry must be initialised, because its old pointers are freed here.
    TvsCertificateEntryFree(entry);
    entry->der = copy;
    entry->length = length;
    entry->record = record;
    return tvsOk;
}

void TvsCertificateEntryFree(TvsCertificateEntry* entry) {
    if (!entry)
        return;
    AsndCertificateRecordFree(&entry->record);
    TvsFree(entry->der);
    entry->der = nullptr;
    entry->length = 0;
    // The remaining slices pointed into the bytes just freed, so the whole record is reset. The
    // entry can then be loaded or freed again.
    AsndCertificateRecordInit(&entry->record);
}

// Frees the array itself as well as its entries, so it must come from the TvsAlloc family and its
// first count entries must be initialised.
void TvsCertificateEntriesFree(TvsCertificateEntry* entries, std::uint32_t count) {
    if (!entries)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
        TvsCertificateEntryFree(&entries[i]);
    TvsFree(entries);
}
