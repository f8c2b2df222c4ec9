/*
 * Converts TVS results to framework result codes and back, and writes them as readable text into
 * trace lines. Both conversions search one table of pairs, so a row added there serves both
 * directions, while a value with no row falls back to a general error. Printing uses a second
 * table, of names, which is indexed by arithmetic on the result's value.
 */
#include "tvs/tvs_result_codes.h"

#include "util/trace_line.h"

#include <cstring>

namespace {

struct Mapping {
    TvsResult result;
    oru::ResultCode code;
};

// The ten results with a framework code of their own.
const Mapping mappings[] = {
    {tvsErrNotInitialized, oru::codes::not_initialized},
    {tvsErrInvalidState, oru::codes::invalid_state},
    {tvsErrInvalidArgument, oru::codes::invalid_argument},
    {tvsErrNotImplemented, oru::codes::not_implemented},
    {tvsErrBadAlloc, oru::codes::out_of_memory},
    {tvsErrAlreadyExists, oru::codes::already_exists},
    {tvsErrNotFound, oru::codes::not_found},
    {tvsErrInvalidSignature, oru::codes::invalid_signature},
    {tvsErrInvalidSize, oru::codes::invalid_size},
    {tvsErrUntrusted, oru::codes::object_is_untrusted},
};

// The position is computed from the value: 0 to 2 index directly, a negative r sits at 2 - r, so
// -1 is entry 3 and -20 is entry 22, the last. A new result must be appended in step with the
// enumeration and with the bounds in TvsResultName.
const char* const names[] = {
    "tvsOk",
    "tvsSignatureNotFound",
    "tvsIncompleteSignature",
    "tvsErrNotInitialized",
    "tvsErrInvalidState",
    "tvsErrInvalidArgument",
    "tvsErrInvalidFormat",
    "tvsErrNotImplemented",
    "tvsErrInvalidValue",
    "tvsErrBadAlloc",
    "tvsErrUnknown",
    "tvsErrNotEnough",
    "tvsErrAlreadyExists",
    "tvsErrNotFound",
    "tvsErrCryptoLib",
    "tvsErrInvalidSignature",
    "tvsErrInvalidSize",
    "tvsErrSigningFailed",
    "tvsErrCallbackRead",
    "tvsErrUntrusted",
    "tvsErrNotMatched",
    "tvsErrRdbAbsent",
    "tvsErrRdbAlreadyExists",
};

void Put(oru::trace::TraceLine& line, const char* text, std::uint32_t length) {
    if (char* at = line.Reserve(length))
        std::memcpy(at, text, length);
}

void Put(oru::trace::TraceLine& line, const char* text) {
    Put(line, text, static_cast<std::uint32_t>(std::strlen(text)));
}

} // namespace

// Results without a row, tvsOk among them, come back as unspecified_error.
oru::ResultCode TvsResultToOru(TvsResult result) {
    for (const Mapping& m : mappings)
        if (m.result == result)
            return m.code;
    return oru::codes::unspecified_error;
}

TvsResult OruToTvsResult(oru::ResultCode code) {
    if (!oru::Failed(code))
        return tvsOk;
    // The round trip loses detail: tvsErrInvalidFormat leaves as unspecified_error, which has no
    // row, and returns as tvsErrUnknown.
    for (const Mapping& m : mappings)
        if (m.code == code)
            return m.result;
    return tvsErrUnknown;
}

const char* TvsResultName(TvsResult result) {
    if (result >= 0 && result <= 2)
        return names[result];
    if (result < 0 && result >= tvsErrRdbAlreadyExists)
        return names[2 - result];
    return nullptr;
}

void PrintTvsResult(oru::trace::TraceLine& line, TvsResult result) {
    if (const char* name = TvsResultName(result)) {
        Put(line, name);
        return;
    }
    Put(line, "Unknown TVS error code: ");
    const std::uint32_t flags = line.Flags();
    const auto pattern = static_cast<std::uint32_t>(result);
    oru::format::FormatSpec spec; // no width: the line's own width, fill and base stay as they are
    if (flags & oru::trace::flag_hexadecimal) {
        oru::trace::PutUnsignedBase(line, spec, pattern, 16);
    } else if (flags & oru::trace::flag_octal) {
        oru::trace::PutUnsignedBase(line, spec, pattern, 8);
    } else {
        if (result < 0)
            Put(line, "-", 1);
        // Widened first, because the most negative 32-bit value has no positive counterpart in 32
        // bits. The sign is already written, so only the magnitude follows.
        const std::int64_t value = result;
        oru::trace::PutUnsignedBase(line, spec, static_cast<std::uint64_t>(value < 0 ? -value : value), 10);
    }
    Put(line, " (");
    oru::trace::PutHex32(line, pattern);
    Put(line, ")");
}
