// The CMS readers: structure only, every element checked for its tag and for nothing following it
// where the structure is exact.
#include "tvs/tvs_cms.h"

#include "tvs/tvs_asn.h"
#include "tvs/tvs_certificate.h"

namespace {

bool ReadUnsigned(TvsSlice* cursor, std::uint64_t* value) {
    TvsSlice content;
    return AsndExpect(cursor, &content, tvsTagInteger) && AsndReadUInt64(&content, value);
}

// An optional primitive [n] INTEGER of 1 to 999.
bool ReadSmallOptional(TvsSlice* cursor, std::uint32_t tag, std::uint64_t* value) {
    // When the field is absent, value keeps what the caller put there. Since 0 is refused, as is
    // 1000 and above, a caller that starts from 0 can tell an absent field from a given one.
    TvsSlice content;
    int present = 0;
    if (!AsndReadOptional(cursor, &content, &present, tag))
        return false;
    if (!present)
        return true;
    return AsndReadUInt64(&content, value) && *value >= 1 && *value <= 999;
}

} // namespace

// Hands each element to visit with its tag and length still in front, which is why ReadHashSet can
// expect a SEQUENCE again. The first status other than tvsParseOk ends the walk and is returned
// unchanged, so a visitor can stop the parse with a code of its own.
int AsndReadSetOf(const TvsSlice* bytes, int (*visit)(void* context, const TvsSlice* element),
                  void* context) {
    if (!bytes || !visit)
        return tvsParseMissingArgument;
    TvsSlice set;
    if (!AsndExpectExactly(bytes, &set, tvsTagSet))
        return tvsParseMalformed;
    while (set.length) {
        TvsSlice element;
        if (!AsndReadElement(&set, &element, nullptr, nullptr))
            return tvsParseMalformed;
        const int status = visit(context, &element);
        if (status != tvsParseOk)
            return status;
    }
    return tvsParseOk;
}

// Walks the fields once in their fixed order and calls the visitor on the way, so callbacks may
// already have run when a later field turns out malformed. A visitor should treat what it has
// collected as provisional until tvsParseOk comes back.
int AsndReadSignedData(const TvsSlice* bytes, const TvsSignedDataVisitor* v) {
    if (!bytes || !v || !v->digest_algorithm || !v->encap_content_info || !v->certificate || !v->signer_info)
        return tvsParseMissingArgument;
    TvsSlice seq, set, element, certificates;
    std::uint64_t version = 0;
    int present = 0;
    if (!AsndExpectExactly(bytes, &seq, tvsTagSequence) || !ReadUnsigned(&seq, &version) ||
        !AsndExpect(&seq, &set, tvsTagSet))
        return tvsParseMalformed;
    while (set.length) {
        TvsAlgorithmIdentifier algorithm;
        int status = AsndReadAlgorithmIdentifier(&set, &algorithm);
        if (status == tvsParseOk)
            status = v->digest_algorithm(v->context, &algorithm);
        if (status != tvsParseOk)
            return status;
    }
    if (!AsndReadElement(&seq, &element, nullptr, nullptr))
        return tvsParseMalformed;
    int status = v->encap_content_info(v->context, &element);
    if (status != tvsParseOk)
        return status;
    if (!AsndReadOptional(&seq, &certificates, &present, tvsTagContext0Constructed))
        return tvsParseMalformed;
    // present is tested first: without the optional field there is no certificates slice to walk.
    while (present && certificates.length) {
        if (!AsndReadElement(&certificates, &element, nullptr, nullptr))
            return tvsParseMalformed;
        status = v->certificate(v->context, &element);
        if (status != tvsParseOk)
            return status;
    }
    // CRLs are skipped whole.
    if (!AsndReadOptional(&seq, nullptr, &present, tvsTagContext1Constructed) ||
        !AsndExpect(&seq, &set, tvsTagSet) || seq.length != 0)
        return tvsParseMalformed;
    // The SEQUENCE is already known to end after this SET, so nothing can trail the signer infos
    // by the time signer_info is called.
    while (set.length) {
        if (!AsndReadElement(&set, &element, nullptr, nullptr))
            return tvsParseMalformed;
        status = v->signer_info(v->context, &element);
        if (status != tvsParseOk)
            return status;
    }
    return tvsParseOk;
}

int AsndReadSignerInfo(const TvsSlice* bytes, TvsSignerInfo* out) {
    if (!bytes || !out)
        return tvsParseMissingArgument;
    // Starts from the caller's values so that members not read here survive the final copy, and
    // works on a copy so that a failure leaves *out as it was.
    TvsSignerInfo r = *out;
    TvsSlice seq, sid;
    if (!AsndExpectExactly(bytes, &seq, tvsTagSequence) || !AsndExpect(&seq, nullptr, tvsTagInteger))
        return tvsParseMalformed;
    // Stays empty when the signer is named by issuer and serial number. TvsFindCertificateByKeyId
    // finds nothing for an empty identifier, so TvsBuildChain reports such a signer as an
    // incomplete chain.
    r.subject_key_identifier = TvsSlice{};
    if (AsndPeekTag(&seq, tvsTagSequence)) {
        // Issuer and serial number: checked for form, not kept.
        if (!AsndExpect(&seq, &sid, tvsTagSequence) || !AsndReadElement(&sid, nullptr, nullptr, nullptr) ||
            !AsndExpect(&sid, nullptr, tvsTagInteger) || sid.length != 0)
            return tvsParseMalformed;
    } else if (!AsndExpect(&seq, &sid, tvsTagContext0Constructed) ||
               !AsndExpect(&sid, &r.subject_key_identifier, tvsTagOctetString) || sid.length != 0) {
        return tvsParseMalformed;
    }
    if (AsndReadAlgorithmIdentifier(&seq, &r.digest_algorithm) != tvsParseOk)
        return tvsParseMalformed;
    // Cleared because r began as a copy of *out and the field is optional. When present, the slice
    // covers the whole [0] element including its header; CMS signs these attributes under a SET OF
    // tag, so code that hashes them has to allow for the different first octet.
    r.signed_attributes = TvsSlice{};
    if (AsndPeekTag(&seq, tvsTagContext0Constructed) &&
        !AsndReadElement(&seq, &r.signed_attributes, nullptr, nullptr))
        return tvsParseMalformed;
    if (AsndReadAlgorithmIdentifier(&seq, &r.signature_algorithm) != tvsParseOk ||
        !AsndExpect(&seq, &r.signature, tvsTagOctetString))
        return tvsParseMalformed;
    r.unsigned_attributes = TvsSlice{};
    if (AsndPeekTag(&seq, tvsTagContext1Constructed) &&
        !AsndReadElement(&seq, &r.unsigned_attributes, nullptr, nullptr))
        return tvsParseMalformed;
    if (seq.length != 0)
        return tvsParseMalformed;
    *out = r;
    return tvsParseOk;
}

// Takes a cursor and moves it past the SEQUENCE, so AsndReadTstInfo can go on with the field after
// it. Parts that are absent stay 0.
int AsndReadAccuracy(TvsSlice* cursor, TvsAccuracy* accuracy) {
    if (!cursor || !accuracy)
        return tvsParseMissingArgument;
    TvsAccuracy a{};
    TvsSlice seq;
    if (!AsndExpect(cursor, &seq, tvsTagSequence))
        return tvsParseMalformed;
    // Seconds may be left out, but a value beyond 32 bits is refused: 4294967295 passes and
    // 4294967296 does not.
    if (AsndPeekTag(&seq, tvsTagInteger) && (!ReadUnsigned(&seq, &a.seconds) || a.seconds > 0xFFFFFFFFull))
        return tvsParseMalformed;
    if (!ReadSmallOptional(&seq, tvsTagContext0, &a.milliseconds) ||
        !ReadSmallOptional(&seq, tvsTagContext1, &a.microseconds) || seq.length != 0)
        return tvsParseMalformed;
    *accuracy = a;
    return tvsParseOk;
}

int AsndReadTstInfo(const TvsSlice* bytes, TvsTimeStampInfo* info) {
    if (!bytes || !info)
        return tvsParseMissingArgument;
    // Zeroed so that an absent accuracy or ordering reads as 0; *info is written only once
    // everything has parsed.
    TvsTimeStampInfo r{};
    TvsSlice seq, imprint, content;
    int present = 0;
    // The serial number is kept as a slice because it may be longer than the 64 bits that
    // ReadUnsigned can deliver.
    if (!AsndExpectExactly(bytes, &seq, tvsTagSequence) || !ReadUnsigned(&seq, &r.version) ||
        !AsndExpect(&seq, &r.policy, tvsTagObjectIdentifier) || !AsndExpect(&seq, &imprint, tvsTagSequence) ||
        AsndReadAlgorithmIdentifier(&imprint, &r.imprint_algorithm) != tvsParseOk ||
        !AsndExpect(&imprint, &r.hashed_message, tvsTagOctetString) || imprint.length != 0 ||
        !AsndExpect(&seq, &r.serial_number, tvsTagInteger) ||
        !AsndReadGeneralizedTime(&seq, &r.generation_time, 1))
        return tvsParseMalformed;
    if (AsndPeekTag(&seq, tvsTagSequence) && AsndReadAccuracy(&seq, &r.accuracy) != tvsParseOk)
        return tvsParseMalformed;
    if (!AsndReadOptional(&seq, &content, &present, tvsTagBoolean))
        return tvsParseMalformed;
    if (present && !AsndReadBooleanContent(&content, &r.ordering))
        return tvsParseMalformed;
    if (!AsndReadOptional(&seq, &r.nonce, &present, tvsTagInteger))
        return tvsParseMalformed;
    if (AsndPeekTag(&seq, tvsTagContext0Constructed) && !AsndReadElement(&seq, &r.tsa, nullptr, nullptr))
        return tvsParseMalformed;
    if (!AsndReadOptional(&seq, &content, &present, tvsTagContext1Constructed) || seq.length != 0)
        return tvsParseMalformed;
    // No extension is interpreted here, so one marked critical has to fail the parse, with a
    // status of its own; the others are only checked for form.
    while (present && content.length) {
        TvsSlice oid, value;
        int critical = 0;
        const int status = AsndReadExtension(&content, &oid, &critical, &value);
        if (status != tvsParseOk)
            return status;
        if (critical)
            return tvsParseCriticalExtension;
    }
    *info = r;
    return tvsParseOk;
}

int AsndReadEmbeddedHashContainer(const TvsSlice* bytes, TvsAlgorithmIdentifier* algorithm, TvsSlice* digest,
                                  TvsSlice* further) {
    if (!bytes || !algorithm || !digest || !further)
        return tvsParseMissingArgument;
    TvsSlice seq, d, f{};
    TvsAlgorithmIdentifier a;
    if (!AsndExpectExactly(bytes, &seq, tvsTagSequence) ||
        AsndReadAlgorithmIdentifier(&seq, &a) != tvsParseOk || !AsndExpect(&seq, &d, tvsTagOctetString))
        return tvsParseMalformed;
    // At most one element may follow the digest. It is returned with its header, and further is
    // empty when there is none.
    if (seq.length && (!AsndReadElement(&seq, &f, nullptr, nullptr) || seq.length != 0))
        return tvsParseMalformed;
    *algorithm = a;
    *digest = d;
    *further = f;
    return tvsParseOk;
}

namespace {

// One element of a hash set's SET: SEQUENCE of the digest and an optional SET of attribute-shaped
// SEQUENCEs {OBJECT IDENTIFIER, one element}.
int ReadDigestEntry(const TvsCatalogContentVisitor* v, TvsSlice element) {
    TvsSlice seq, digest, attributes;
    int present = 0;
    if (!AsndExpectExactly(&element, &seq, tvsTagSequence) || !AsndExpect(&seq, &digest, tvsTagOctetString) ||
        !AsndReadOptional(&seq, &attributes, &present, tvsTagSet) || seq.length != 0)
        return tvsParseMalformed;
    // The digest is reported before its attributes, so an attribute belongs to the digest last
    // reported. The outer form of the entry has been checked by now, but a malformed attribute is
    // noticed only after the digest has been passed on.
    int status = v->digest(v->context, &digest);
    while (status == tvsParseOk && present && attributes.length) {
        TvsSlice attribute, type, value;
        if (!AsndExpect(&attributes, &attribute, tvsTagSequence) ||
            !AsndExpect(&attribute, &type, tvsTagObjectIdentifier) ||
            !AsndReadElement(&attribute, &value, nullptr, nullptr) || attribute.length != 0)
            return tvsParseMalformed;
        status = v->attribute(v->context, &type, &value);
    }
    return status;
}

int ReadHashSet(void* context, const TvsSlice* element) {
    const auto* v = static_cast<const TvsCatalogContentVisitor*>(context);
    TvsSlice seq, set;
    TvsAlgorithmIdentifier algorithm;
    if (!AsndExpectExactly(element, &seq, tvsTagSequence) ||
        AsndReadAlgorithmIdentifier(&seq, &algorithm) != tvsParseOk || !AsndExpect(&seq, &set, tvsTagSet) ||
        seq.length != 0)
        return tvsParseMalformed;
    // The algorithm is announced once and applies to the digests that follow until the next
    // hash_set call.
    int status = v->hash_set(v->context, &algorithm);
    while (status == tvsParseOk && set.length) {
        TvsSlice entry;
        if (!AsndReadElement(&set, &entry, nullptr, nullptr))
            return tvsParseMalformed;
        status = ReadDigestEntry(v, entry);
    }
    return status;
}

} // namespace

int AsndReadCatalogContent(const TvsSlice* bytes, const TvsCatalogContentVisitor* visitor) {
    if (!bytes || !visitor || !visitor->hash_set || !visitor->digest || !visitor->attribute)
        return tvsParseMissingArgument;
    // The const_cast only gets the visitor through the void pointer; ReadHashSet turns it back
    // into a pointer to const.
    return AsndReadSetOf(bytes, ReadHashSet, const_cast<TvsCatalogContentVisitor*>(visitor));
}
