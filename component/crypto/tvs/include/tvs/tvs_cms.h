// CMS structures the core reads (RFC 5652 SignedData and SignerInfo, RFC 3161 TSTInfo) and the
// maker's own contents: the embedded hash container and the signatures catalog content.
//
// Readers return a parser status (tvs_types.h); slices point into the input, which must outlive the
// records. Signer infos name their signer only by subject key identifier inside a [0] constructed
// element holding one OCTET STRING; issuer and serial number are read and not kept.
#pragma once

#include "tvs/tvs_list.h"
#include "tvs/tvs_oid.h"
#include "tvs/tvs_types.h"

#include <cstdint>

// One attribute: its type (identifier content octets) and its values (TvsSlice pointers, each the
// whole element of one value).
struct TvsAttribute {
    TvsSlice type;
    TvsList* values;
};

struct TvsSignerInfo {
    TvsSlice subject_key_identifier; // empty for a signer named by issuer and serial number
    TvsAlgorithmIdentifier digest_algorithm;
    TvsAlgorithmIdentifier signature_algorithm;
    TvsSlice signed_attributes; // the whole [0] element, or empty
    TvsSlice signature;         // the OCTET STRING content
    TvsSlice unsigned_attributes;
    TvsList* signed_attribute_list; // TvsAttribute pointers
    TvsList* unsigned_attribute_list;
};

struct TvsSignedData {
    TvsList* digest_algorithms;  // TvsAlgorithmIdentifier pointers
    TvsSlice encap_content_info; // the whole element
    TvsList* certificates;       // TvsCertificateRecord pointers, in order
    TvsList* signer_infos;       // TvsSignerInfo pointers, in order
};

struct TvsAccuracy {
    std::uint64_t seconds;
    std::uint64_t milliseconds;
    std::uint64_t microseconds;
};

// A TSTInfo (RFC 3161). Everything but the message imprint is read and not used.
struct TvsTimeStampInfo {
    std::uint64_t version;
    TvsSlice policy;
    TvsAlgorithmIdentifier imprint_algorithm;
    TvsSlice hashed_message;
    TvsSlice serial_number;
    std::uint64_t generation_time;
    TvsAccuracy accuracy;
    int ordering;
    TvsSlice nonce;
    TvsSlice tsa;
};

// The parsed content of a signatures catalog. The arrays grow, when full, to count / 16 + count + 8.
struct TvsCatalogDigestAttribute {
    TvsSlice type;
    TvsSlice value;
};
struct TvsCatalogDigestEntry {
    TvsSlice digest;
    TvsCatalogDigestAttribute* attributes;
    std::uint32_t attribute_count;
    std::uint32_t attribute_capacity;
};
struct TvsCatalogContentHashSet {
    TvsAlgorithmIdentifier digest_algorithm;
    TvsCatalogDigestEntry* entries;
    std::uint32_t count;
    std::uint32_t capacity;
};
struct TvsCatalogContent {
    TvsCatalogContentHashSet* sets;
    std::uint32_t count;
    std::uint32_t capacity;
};

// Visitors: each returns a parser status; anything but 0 ends the reading with it.
struct TvsSignedDataVisitor {
    void* context;
    int (*digest_algorithm)(void* context, const TvsAlgorithmIdentifier* algorithm);
    int (*encap_content_info)(void* context, const TvsSlice* element);
    int (*certificate)(void* context, const TvsSlice* element);
    int (*signer_info)(void* context, const TvsSlice* element);
};
struct TvsCatalogContentVisitor {
    void* context;
    int (*hash_set)(void* context, const TvsAlgorithmIdentifier* algorithm);
    int (*digest)(void* context, const TvsSlice* digest);
    int (*attribute)(void* context, const TvsSlice* type, const TvsSlice* value);
};

// A SET that is exactly the input; each element, whole, goes to `visit` in order.
int AsndReadSetOf(const TvsSlice* bytes, int (*visit)(void* context, const TvsSlice* element), void* context);
// SignedData: version (ignored), digestAlgorithms (a SET, may be empty), encapContentInfo (any one
// element, whole), optional [0] certificates, optional [1] CRLs (skipped), signerInfos (a SET).
int AsndReadSignedData(const TvsSlice* bytes, const TvsSignedDataVisitor* visitor);
// The fields of one SignerInfo (the attribute lists are left alone).
int AsndReadSignerInfo(const TvsSlice* bytes, TvsSignerInfo* signer_info);
// TSTInfo; a critical extension gives status 5.
int AsndReadTstInfo(const TvsSlice* bytes, TvsTimeStampInfo* info);
// Accuracy: optional seconds (32 bits), [0] millis and [1] micros (1 to 999 each).
int AsndReadAccuracy(TvsSlice* cursor, TvsAccuracy* accuracy);
// The embedded hash container: SEQUENCE of an AlgorithmIdentifier, an OCTET STRING (the digest) and at
// most one further element (`further`, empty when absent).
int AsndReadEmbeddedHashContainer(const TvsSlice* bytes, TvsAlgorithmIdentifier* algorithm, TvsSlice* digest,
                                  TvsSlice* further);
// The catalog content: a SET of hash sets {AlgorithmIdentifier, SET of {OCTET STRING digest, optional
// SET of attributes}}.
int AsndReadCatalogContent(const TvsSlice* bytes, const TvsCatalogContentVisitor* visitor);

// Loads `bytes` into an empty (zeroed) record: 0, -4 (also for a certificate that does not parse), -7
// when the lists cannot be created. The record must be released with TvsSignedDataRelease even after
// a failure.
TvsResult TvsSignedDataLoad(TvsSignedData* signed_data, const TvsSlice* bytes);
// Releases the record's lists (the record itself is the caller's) and zeroes it.
void TvsSignedDataRelease(TvsSignedData* signed_data);
// Reads the attributes element (whole, tag word `tag`) into `list` (TvsAttribute pointers, owned by
// the list): -3 without bytes; -4 for a wrong or primitive tag, trailing bytes, empty content, a
// malformed Attribute or a value list that cannot be built.
TvsResult TvsAttributesLoad(std::uint32_t tag, TvsList* list, const std::uint8_t* bytes,
                            std::uint32_t length);
// A new list that owns TvsAttribute pointers: -3, -7.
TvsResult TvsAttributeListCreate(TvsList** list);
// The first value of the first attribute of that type that has exactly one value, or null.
const TvsSlice* TvsFindSingleValueAttribute(const TvsList* attributes, const TvsSlice* type);

// Loads a catalog content into an empty (zeroed) record: parser status (4 out of memory). Release with
// TvsCatalogContentRelease even after a failure.
int TvsCatalogContentLoad(TvsCatalogContent* content, const TvsSlice* bytes);
void TvsCatalogContentRelease(TvsCatalogContent* content);
