// Fuzzes the DER readers of the signature core: every slice they give lies inside the input, and an
// element is its header followed by its content.
#include "tvs/tvs_asn.h"
#include "tvs/tvs_base64.h"
#include "tvs/tvs_certificate.h"
#include "tvs/tvs_content_info.h"
#include "tvs_fuzz_slices.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Set anew at the start of each run, before Walk, because Walk reaches the bounds only through
// this variable.
tvs_fuzz::Input input;

void Inside(const TvsSlice& s) {
    input.Inside(s);
}

// Reads sibling elements one after another and calls itself for the content of constructed ones.
// Data that does not parse simply ends the current level; only a broken promise of a reader
// aborts.
void Walk(TvsSlice cursor, int depth) {
    while (cursor.length) {
        TvsSlice element{};
        std::uint32_t tag = 0, header = 0;
        // The reader advances the slice it is given, so it gets a copy and cursor stays at the
        // element's start for the readers below.
        TvsSlice at = cursor;
        if (!AsndReadElement(&at, &element, &tag, &header))
            return;
        Inside(element);
        // With 10 bytes left and an element of 2 header and 3 content bytes, element.length is 5
        // and at.length must be 5. The header test also keeps the subtraction below from wrapping.
        if (element.data != cursor.data || header > element.length ||
            at.length != cursor.length - element.length)
            std::abort();
        const TvsSlice content{element.data + header, element.length - header};
        std::uint64_t value = 0;
        if (tag == tvsTagInteger)
            AsndReadUInt64(&content, &value);
        TvsSlice time = cursor;
        AsndReadTime(&time, &value);
        time = cursor;
        AsndReadGeneralizedTime(&time, &value, 1);
        TvsSlice algorithm_cursor = cursor;
        TvsAlgorithmIdentifier algorithm{};
        if (AsndReadAlgorithmIdentifier(&algorithm_cursor, &algorithm) == tvsParseOk) {
            Inside(algorithm.identifier);
            Inside(algorithm.parameters);
        }
        TvsSlice a{}, b{};
        if (AsndReadGostKeyParameters(&element, &a, &b) == tvsParseOk) {
            Inside(a);
            Inside(b);
        }
        if (AsndReadContentInfo(&element, &a, &b) == tvsParseOk) {
            Inside(a);
            Inside(b);
        }
        if (AsndReadEncapsulatedContentInfo(&element, &a, &b) == tvsParseOk) {
            Inside(a);
            Inside(b);
        }
        // The top level is depth 0, so elements at depth 32 are still read but not entered, which
        // bounds the stack.
        if ((tag & tvsTagConstructedBit) && depth < 32)
            Walk(content, depth + 1);
        cursor = at;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    input = tvs_fuzz::Input{data, data + size};
    Walk(TvsSlice{data, static_cast<std::uint32_t>(size)}, 0);
    // Base64 of the input as text.
    std::vector<char> text(data, data + size);
    text.push_back(0);
    std::vector<std::uint8_t> out(Base64DecodedSize(text.data()));
    const std::uint32_t n = Base64Decode(out.data(), text.data());
    // The decoder must leave room for a zero after its output: 3 decoded bytes need a buffer of at
    // least 4 with out[3] zero. The size test comes first so that the index is in range.
    if (n >= out.size() || out[n] != 0)
        std::abort();
    return 0;
}
