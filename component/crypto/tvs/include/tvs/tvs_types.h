// Types shared by every unit of the signature core.
#pragma once

#include "tvs/tvs_result.h"

#include <cstdint>

// A slice of the caller's bytes: first byte and 32-bit length. A cursor is a slice that the reading
// functions advance.
struct TvsSlice {
    const std::uint8_t* data;
    std::uint32_t length;
};

// Digest algorithms.
typedef std::uint32_t TvsHashAlgorithm;
enum : TvsHashAlgorithm {
    tvsHashAlgorithmInvalid = 0,
    tvsGost3411_2012_256 = 1,
    tvsGost3411_2012_512 = 2,
};

// File formats an object reader recognises.
typedef std::uint32_t TvsFileFormat;
enum : TvsFileFormat {
    tvsFileFormatUnspecified = 0,
    tvsFileFormatPortableExecutable32 = 1,
    tvsFileFormatPortableExecutable64 = 2,
};

// Statuses of the structure parsers.
enum TvsParserStatus : int {
    tvsParseOk = 0,
    tvsParseCountChanged = 1,
    tvsParseMalformed = 2,
    tvsParseMissingArgument = 3,
    tvsParseOutOfMemory = 4,
    tvsParseCriticalExtension = 5,
    tvsParseUnacceptable = 6,
};

// Reads up to `size` bytes at `offset` into `buffer` and tells how many were read; at or past the end
// 0 bytes. Returns 0 or a negative TvsResult.
typedef TvsResult (*TvsReadCallback)(void* context, std::uint64_t offset, std::uint8_t* buffer,
                                     std::uint32_t size, std::uint32_t* read);
