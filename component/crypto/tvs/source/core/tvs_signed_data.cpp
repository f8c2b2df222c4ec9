// The SignedData record: the visitor that builds it, its signer infos and their attribute lists.
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_certificate.h"
#include "tvs/tvs_cms.h"

namespace {

// The record's own contents go first, then the record. This serves both as the release function of
// the certificate list and as cleanup after a failed parse.
void FreeCertificate(void* element) {
    auto* record = static_cast<TvsCertificateRecord*>(element);
    AsndCertificateRecordFree(record);
    TvsFree(record);
}

// Also takes null and an attribute whose value list was not created yet, which TvsAttributesLoad
// relies on when it fails midway.
void FreeAttribute(void* element) {
    auto* attribute = static_cast<TvsAttribute*>(element);
    if (attribute)
        TvsListFree(attribute->values);
    TvsFree(attribute);
}

// Works on a partly built signer info as well: OnSignerInfo allocates it zeroed, so a list that
// was not created is null.
void FreeSignerInfo(void* element) {
    auto* signer = static_cast<TvsSignerInfo*>(element);
    if (signer) {
        TvsListFree(signer->signed_attribute_list);
        TvsListFree(signer->unsigned_attribute_list);
    }
    TvsFree(signer);
}

// Appends an allocated element, releasing it when the list cannot take it.
int Append(TvsList* list, void* element) {
    // A null element counts as a failed allocation, so callers can pass the result of TvsAlloc on
    // without testing it. Ownership passes to this function whether or not it succeeds.
    if (!element)
        return tvsParseOutOfMemory;
    if (TvsListAppend(list, element) != tvsOk) {
        list->release ? list->release(element) : TvsFree(element);
        return tvsParseOutOfMemory;
    }
    return tvsParseOk;
}

int OnDigestAlgorithm(void* context, const TvsAlgorithmIdentifier* algorithm) {
    auto* r = static_cast<TvsSignedData*>(context);
    auto* copy = static_cast<TvsAlgorithmIdentifier*>(TvsAlloc(sizeof(TvsAlgorithmIdentifier)));
    if (copy)
        *copy = *algorithm;
    return Append(r->digest_algorithms, copy);
}

// Copies only the pointer and the length, so the parsed buffer has to outlive the record.
int OnEncapContentInfo(void* context, const TvsSlice* element) {
    static_cast<TvsSignedData*>(context)->encap_content_info = *element;
    return tvsParseOk;
}

int OnCertificate(void* context, const TvsSlice* element) {
    auto* r = static_cast<TvsSignedData*>(context);
    auto* record = static_cast<TvsCertificateRecord*>(TvsAlloc(sizeof(TvsCertificateRecord)));
    if (!record)
        return tvsParseOutOfMemory;
    // Initialising before the parse is what lets FreeCertificate run on a record whose parse
    // stopped partway.
    AsndCertificateRecordInit(record);
    const int status = AsndParseAndValidateCertificate(record, element->data, element->length);
    if (status != tvsParseOk) {
        FreeCertificate(record);
        return status;
    }
    return Append(r->certificates, record);
}

// Each step runs only while status is still tvsParseOk, so the first failure decides the result
// and one cleanup serves them all. The signer info joins the list only once it is complete.
int OnSignerInfo(void* context, const TvsSlice* element) {
    auto* r = static_cast<TvsSignedData*>(context);
    auto* signer = static_cast<TvsSignerInfo*>(TvsAllocZero(sizeof(TvsSignerInfo)));
    if (!signer)
        return tvsParseOutOfMemory;
    int status = AsndReadSignerInfo(element, signer);
    // Both lists are created even when the signer info has no attributes, so later code can walk
    // an empty list instead of testing for null.
    if (status == tvsParseOk && (TvsAttributeListCreate(&signer->signed_attribute_list) != tvsOk ||
                                 TvsAttributeListCreate(&signer->unsigned_attribute_list) != tvsOk))
        status = tvsParseOutOfMemory;
    // Absent attributes are skipped because TvsAttributesLoad refuses empty input. Signed
    // attributes carry context tag 0 and unsigned ones context tag 1.
    if (status == tvsParseOk && signer->signed_attributes.length &&
        TvsAttributesLoad(tvsTagContext0Constructed, signer->signed_attribute_list,
                          signer->signed_attributes.data, signer->signed_attributes.length) != tvsOk)
        status = tvsParseMalformed;
    if (status == tvsParseOk && signer->unsigned_attributes.length &&
        TvsAttributesLoad(tvsTagContext1Constructed, signer->unsigned_attribute_list,
                          signer->unsigned_attributes.data, signer->unsigned_attributes.length) != tvsOk)
        status = tvsParseMalformed;
    if (status != tvsParseOk) {
        FreeSignerInfo(signer);
        return status;
    }
    return Append(r->signer_infos, signer);
}

} // namespace

// Binds the list to FreeAttribute, so that freeing the list also frees the value list of each
// attribute.
TvsResult TvsAttributeListCreate(TvsList** list) {
    return TvsListCreate(list, FreeAttribute);
}

// The record must be zeroed and not already loaded, since the list pointers are overwritten. On
// failure the lists made so far stay in it, and the caller still has to call TvsSignedDataRelease.
TvsResult TvsSignedDataLoad(TvsSignedData* r, const TvsSlice* bytes) {
    if (!r || !bytes)
        return tvsErrInvalidArgument;
    if (TvsListCreate(&r->digest_algorithms, TvsFree) != tvsOk ||
        TvsListCreate(&r->certificates, FreeCertificate) != tvsOk ||
        TvsListCreate(&r->signer_infos, FreeSignerInfo) != tvsOk)
        return tvsErrBadAlloc;
    // The record itself is the context that the callbacks receive; they fill its lists while the
    // reader walks the bytes.
    const TvsSignedDataVisitor visitor = {r, OnDigestAlgorithm, OnEncapContentInfo, OnCertificate,
                                          OnSignerInfo};
    return AsndReadSignedData(bytes, &visitor) == tvsParseOk ? tvsOk : tvsErrInvalidFormat;
}

// Resetting the record at the end leaves no stale pointers, so a second release meets only null
// lists.
void TvsSignedDataRelease(TvsSignedData* r) {
    if (!r)
        return;
    TvsListFree(r->signer_infos);
    TvsListFree(r->certificates);
    TvsListFree(r->digest_algorithms);
    *r = TvsSignedData{};
}

TvsResult TvsAttributesLoad(std::uint32_t tag, TvsList* list, const std::uint8_t* bytes,
                            std::uint32_t length) {
    if (!bytes || !list)
        return tvsErrInvalidArgument;
    TvsSlice cursor{bytes, length}, element;
    std::uint32_t found = 0, header = 0;
    // The input must be exactly one constructed element with the expected tag, no bytes after it
    // and some content. With 20 bytes and a header of 2, the loop below walks the remaining 18.
    if (!(tag & tvsTagConstructedBit) || !AsndReadElement(&cursor, &element, &found, &header) ||
        found != tag || cursor.length != 0 || element.length == header)
        return tvsErrInvalidFormat;
    TvsSlice content{element.data + header, element.length - header};
    while (content.length) {
        TvsSlice seq, set;
        auto* attribute = static_cast<TvsAttribute*>(TvsAllocZero(sizeof(TvsAttribute)));
        // An attribute is a SEQUENCE of an object identifier and a SET, with nothing after the
        // SET. The allocation test comes first because the type is read straight into the
        // attribute.
        if (!attribute || !AsndExpect(&content, &seq, tvsTagSequence) ||
            !AsndExpect(&seq, &attribute->type, tvsTagObjectIdentifier) ||
            !AsndExpect(&seq, &set, tvsTagSet) || seq.length != 0 ||
            TvsListCreate(&attribute->values, TvsFree) != tvsOk) {
            FreeAttribute(attribute);
            return tvsErrInvalidFormat;
        }
        int status = tvsParseOk;
        // An empty SET passes and gives an attribute with no values; code that needs exactly one
        // value checks the count itself.
        while (status == tvsParseOk && set.length) {
            auto* value = static_cast<TvsSlice*>(TvsAlloc(sizeof(TvsSlice)));
            // The value keeps its own tag and length bytes, so readers can still check its type. A
            // failed allocation falls through to Append, which reports it.
            if (value && !AsndReadElement(&set, value, nullptr, nullptr)) {
                TvsFree(value);
                status = tvsParseMalformed;
            } else {
                status = Append(attribute->values, value);
            }
        }
        if (status != tvsParseOk) {
            FreeAttribute(attribute);
            return tvsErrInvalidFormat;
        }
        // Append has already released the attribute if it fails, so freeing it here again would be
        // a double free. Attributes added earlier stay in the caller's list.
        if (Append(list, attribute) != tvsParseOk)
            return tvsErrInvalidFormat;
    }
    return tvsOk;
}

// Attributes of the type that do not have exactly one value are passed over, not treated as an
// error: if the first match has two values and the second has one, the second is returned. The
// result points into the list and lives no longer than it.
const TvsSlice* TvsFindSingleValueAttribute(const TvsList* attributes, const TvsSlice* type) {
    if (!attributes || !type)
        return nullptr;
    for (const TvsListNode* n = TvsListFirst(attributes); n != TvsListEnd(attributes); n = n->next) {
        const auto* attribute = static_cast<const TvsAttribute*>(n->element);
        if (AsndBlobEqual(&attribute->type, type->data, type->length) && attribute->values->count == 1)
            return static_cast<const TvsSlice*>(TvsListFirst(attribute->values)->element);
    }
    return nullptr;
}
