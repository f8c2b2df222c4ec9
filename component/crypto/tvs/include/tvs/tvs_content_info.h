// The two CMS wrappers the digest functions need (RFC 5652): ContentInfo and EncapsulatedContentInfo.
// Parser statuses: 0, 2 malformed, 3 missing argument.
#pragma once

#include "tvs/tvs_types.h"

// SEQUENCE of contentType and a required [0] constructed element; `content` is the content of [0].
// Nothing may follow [0] or the SEQUENCE.
int AsndReadContentInfo(const TvsSlice* bytes, TvsSlice* content_type, TvsSlice* content);
// SEQUENCE of eContentType and an optional [0] constructed element holding exactly one OCTET STRING;
// `content` is its content (empty when absent). Nothing may follow.
int AsndReadEncapsulatedContentInfo(const TvsSlice* bytes, TvsSlice* content_type, TvsSlice* content);
