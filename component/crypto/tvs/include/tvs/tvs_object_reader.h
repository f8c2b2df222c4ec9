// Object readers: the core reads every object it verifies through one, from the caller's read
// callback or from bytes in memory. In a PE image (PE32 or PE32+) the optional header's CheckSum and
// the certificate-table entry of the data directory read as zeros, so that signing or stamping the
// image by the platform leaves its digest unchanged.
#pragma once

#include "tvs/tvs_types.h"

#include <cstdint>

struct TvsZeroRange {
    std::uint64_t start;
    std::uint64_t end; // exclusive
};

struct TvsObjectReader {
    TvsResult (*read)(TvsObjectReader* reader, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                      std::uint32_t* count);
    TvsZeroRange* zero_ranges; // owned, ascending, or null
    std::uint32_t zero_range_count;
    TvsReadCallback callback; // callback source, or null
    void* context;
    const std::uint8_t* data; // memory source
    std::uint64_t length;
};

// -3 without a callback; -7; or the detection's read failure. A read of the callback that reports more
// bytes than were asked for fails with -16 (tvsErrCallbackRead), also in later reads.
TvsResult TvsCreateCallbackReader(TvsReadCallback callback, void* context, TvsObjectReader** reader,
                                  TvsFileFormat* format);
// -3 when no data is given with a non-zero length; -7; or the detection's failure.
TvsResult TvsCreateMemoryReader(const std::uint8_t* data, std::uint64_t length, TvsObjectReader** reader,
                                TvsFileFormat* format);
// The zeroing read, in the form of a TvsReadCallback whose context is the reader.
TvsResult TvsReaderRead(void* reader, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                        std::uint32_t* count);
// Recognises a PE image and fills the reader's zero ranges: 0 (format 0 for anything else) or the
// source's read failure; -7.
TvsResult TvsDetectPeImage(TvsObjectReader* reader, TvsFileFormat* format);
// Releases the zero ranges and the reader (null: nothing).
void TvsReaderFree(TvsObjectReader* reader);
