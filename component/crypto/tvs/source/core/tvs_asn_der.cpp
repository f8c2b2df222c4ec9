/*
 * Reads DER elements from a slice that serves as a cursor: a successful read moves it past what
 * was consumed, a failed one leaves it where it was. Tag and length parsing meet in
 * AsndReadElement, which bounds the element by the bytes that remain, and the expect, peek and
 * optional variants compare the tag with the wanted one. Tags, lengths and integers that are not
 * in their shortest form are refused.
 */
#include "tvs/tvs_asn.h"

#include <cstring>

namespace {

void Advance(TvsSlice* cursor, std::uint32_t n) {
    cursor->data += n;
    cursor->length -= n;
}

} // namespace

int AsndReadTag(TvsSlice* cursor, std::uint32_t* tag) {
    if (!cursor || !tag || cursor->length == 0 || !cursor->data)
        return 0;
    const std::uint8_t first = cursor->data[0];
    // The top three bits keep the class and the constructed flag, the low 29 the number: octet
    // 0x30 gives 0x20000010.
    std::uint32_t word = static_cast<std::uint32_t>(first >> 5) << 29;
    if ((first & 0x1F) != 0x1F) {
        *tag = word | (first & 0x1F);
        Advance(cursor, 1);
        return 1;
    }
    // High tag number: base-128 digits, most significant first, bit 7 telling that another follows.
    std::uint64_t number = 0;
    std::uint32_t i = 1;
    for (;; ++i) {
        if (i >= cursor->length)
            return 0;
        const std::uint8_t digit = cursor->data[i];
        // A first digit of 0x80 is a leading zero, which the shortest form never has.
        if (i == 1 && digit == 0x80)
            return 0;
        if (number > (~std::uint64_t{0} >> 7))
            return 0;
        number = (number << 7) | (digit & 0x7F);
        if ((digit & 0x80) == 0)
            break;
    }
    // Numbers up to 30 belong in the one-octet form, and more than 29 bits would run into the
    // class bits of the word.
    if (number <= 30 || number > 0x1FFFFFFF)
        return 0;
    *tag = word | static_cast<std::uint32_t>(number);
    Advance(cursor, i + 1);
    return 1;
}

int AsndReadBigEndian(TvsSlice* cursor, std::uint64_t* value, std::uint32_t count) {
    if (!cursor || !value || count > 8 || cursor->length < count)
        return 0;
    std::uint64_t v = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        v = (v << 8) | cursor->data[i];
    *value = v;
    Advance(cursor, count);
    return 1;
}

int AsndReadElement(TvsSlice* cursor, TvsSlice* element, std::uint32_t* tag, std::uint32_t* header_length) {
    if (!cursor)
        return 0;
    TvsSlice at = *cursor;
    std::uint32_t word = 0;
    if (!AsndReadTag(&at, &word) || at.length == 0)
        return 0;
    const std::uint8_t first = at.data[0];
    Advance(&at, 1);
    std::uint64_t length = first;
    if (first >= 0x80) {
        const std::uint32_t n = first & 0x7F;
        if (n == 0 || n > 4 || at.length < n || at.data[0] == 0)
            return 0; // indefinite, too long, or not minimal
        if (!AsndReadBigEndian(&at, &length, n) || length < 0x80)
            return 0;
    }
    const std::uint32_t header = cursor->length - at.length;
    // Summed in 64 bits so that a four-octet length cannot wrap. For 30 82 01 00 the header is 4,
    // the length 256 and the total 260.
    const std::uint64_t total = header + length;
    if (total > 0xFFFFFFFFull || total > cursor->length)
        return 0;
    if (element)
        *element = TvsSlice{cursor->data, static_cast<std::uint32_t>(total)};
    if (tag)
        *tag = word;
    if (header_length)
        *header_length = header;
    Advance(cursor, static_cast<std::uint32_t>(total));
    return 1;
}

int AsndExpect(TvsSlice* cursor, TvsSlice* content, std::uint32_t tag) {
    TvsSlice element;
    std::uint32_t word = 0;
    std::uint32_t header = 0;
    // Works on a copy, so a different tag leaves the caller's cursor in place for another try.
    TvsSlice at = cursor ? *cursor : TvsSlice{};
    if (!cursor || !AsndReadElement(&at, &element, &word, &header) || word != tag)
        return 0;
    if (content)
        *content = TvsSlice{element.data + header, element.length - header};
    *cursor = at;
    return 1;
}

int AsndPeekTag(const TvsSlice* cursor, std::uint32_t tag) {
    if (!cursor || cursor->length == 0)
        return 0;
    TvsSlice at = *cursor;
    std::uint32_t word = 0;
    return AsndReadTag(&at, &word) && word == tag;
}

// Absence is success: the call returns 1 with present 0 and content untouched. A return of 0 is
// left for null arguments and for a matching tag whose element is malformed.
int AsndReadOptional(TvsSlice* cursor, TvsSlice* content, int* present, std::uint32_t tag) {
    if (!cursor || !present)
        return 0;
    *present = 0;
    if (!AsndPeekTag(cursor, tag))
        return 1;
    if (!AsndExpect(cursor, content, tag))
        return 0;
    *present = 1;
    return 1;
}

// Answers with tvsParseOk or tvsParseMalformed, unlike the readers that return 1 or 0, and refuses
// a wanted tag without the constructed bit before reading anything.
int AsndExpectConstructed(TvsSlice* cursor, TvsSlice* content, std::uint32_t tag) {
    if ((tag & tvsTagConstructedBit) == 0)
        return tvsParseMalformed;
    return AsndExpect(cursor, content, tag) ? tvsParseOk : tvsParseMalformed;
}

int AsndReadUInt64(const TvsSlice* content, std::uint64_t* value) {
    if (!content || !value || content->length == 0 || !content->data)
        return 0;
    const std::uint8_t* p = content->data;
    if (p[0] & 0x80)
        return 0; // negative
    // 00 7F is refused because 7F alone says the same, while 00 80 passes as 128, where the zero
    // octet keeps the value positive.
    if (p[0] == 0 && content->length > 1 && (p[1] & 0x80) == 0)
        return 0; // not minimal
    std::uint64_t v = 0;
    for (std::uint32_t i = 0; i < content->length; ++i) {
        if (v >> 56)
            return 0; // the next octet would push significant bits out
        v = (v << 8) | p[i];
    }
    *value = v;
    return 1;
}

int AsndExpectExactly(const TvsSlice* bytes, TvsSlice* content, std::uint32_t tag) {
    if (!bytes)
        return 0;
    // Parsed on a copy; even one octet left after the element makes the call fail.
    TvsSlice cursor = *bytes;
    return AsndExpect(&cursor, content, tag) && cursor.length == 0;
}

int AsndReadBooleanContent(const TvsSlice* content, int* value) {
    if (!content || content->length != 1 || (content->data[0] != 0x00 && content->data[0] != 0xFF))
        return 0;
    *value = content->data[0] == 0xFF;
    return 1;
}

int AsndBlobEqual(const TvsSlice* slice, const void* bytes, std::uint32_t length) {
    if (!slice || slice->length != length)
        return 0;
    if (length == 0)
        return 1;
    return slice->data && bytes && std::memcmp(slice->data, bytes, length) == 0;
}
