/*
 * Unwraps the two CMS content wrappers into a type identifier and a content slice, and sets the
 * outputs only once the whole structure has matched with nothing left over. Both functions parse a
 * copy of the slice, so the caller's input is not advanced.
 */
#include "tvs/tvs_content_info.h"

#include "tvs/tvs_asn.h"

int AsndReadContentInfo(const TvsSlice* bytes, TvsSlice* content_type, TvsSlice* content) {
    if (!bytes || !content_type || !content)
        return tvsParseMissingArgument;
    TvsSlice cursor = *bytes;
    TvsSlice seq, type, inner;
    if (!AsndExpect(&cursor, &seq, tvsTagSequence) || cursor.length != 0 ||
        !AsndExpect(&seq, &type, tvsTagObjectIdentifier) ||
        !AsndExpect(&seq, &inner, tvsTagContext0Constructed) || seq.length != 0)
        return tvsParseMalformed;
    *content_type = type;
    *content = inner;
    return tvsParseOk;
}

int AsndReadEncapsulatedContentInfo(const TvsSlice* bytes, TvsSlice* content_type, TvsSlice* content) {
    if (!bytes || !content_type || !content)
        return tvsParseMissingArgument;
    TvsSlice cursor = *bytes;
    TvsSlice seq, type, explicit_content, octets{};
    int present = 0;
    if (!AsndExpect(&cursor, &seq, tvsTagSequence) || cursor.length != 0 ||
        !AsndExpect(&seq, &type, tvsTagObjectIdentifier) ||
        !AsndReadOptional(&seq, &explicit_content, &present, tvsTagContext0Constructed) || seq.length != 0)
        return tvsParseMalformed;
    // Absent content is accepted and gives an empty slice, so a length of 0 can also mean an OCTET
    // STRING without octets.
    if (present &&
        (!AsndExpect(&explicit_content, &octets, tvsTagOctetString) || explicit_content.length != 0))
        return tvsParseMalformed;
    *content_type = type;
    *content = present ? octets : TvsSlice{};
    return tvsParseOk;
}
