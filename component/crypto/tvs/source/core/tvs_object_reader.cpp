/*
 * Gives random access to an object's bytes, from memory or a callback, and blanks the header
 * fields of a PE image that change when it is signed. Creating a reader runs TvsDetectPeImage,
 * which reads the headers through the raw `read` function and stores the ranges to blank.
 * TvsReaderRead then fetches bytes through the same function and zeroes whatever falls in a range.
 * A source not recognised as PE is no error: its bytes pass unchanged and its format is
 * unspecified.
 */
#include "tvs/tvs_object_reader.h"

#include "tvs/tvs_alloc.h"

#include <cstring>

namespace {

TvsResult ReadMemory(TvsObjectReader* r, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                     std::uint32_t* count) {
    *count = 0;
    // Reading at or past the end succeeds with a count of 0, as does an offset of 4 GiB or more.
    if ((offset >> 32) != 0 || offset >= r->length)
        return tvsOk;
    const std::uint64_t rest = r->length - offset;
    const std::uint32_t n = rest < size ? static_cast<std::uint32_t>(rest) : size;
    if (n)
        std::memcpy(buffer, r->data + offset, n);
    *count = n;
    return tvsOk;
}

// A callback that reports more bytes than it was asked for has failed: the count would take every
// later step (the zeroing, the scanner's hashing) past the buffer.
TvsResult ReadCallback(TvsObjectReader* r, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                       std::uint32_t* count) {
    const TvsResult rc = r->callback(r->context, offset, buffer, size, count);
    if (rc >= 0 && *count > size) {
        *count = 0;
        return tvsErrCallbackRead;
    }
    return rc;
}

std::uint32_t Le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

std::uint32_t Le32(const std::uint8_t* p) {
    // The top byte is widened first, as shifting an int by 24 could reach its sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}

// Reads as many bytes as the source gives at `offset` into `buffer`, up to `size`.
TvsResult ReadFully(TvsObjectReader* r, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                    std::uint32_t* count) {
    std::uint32_t total = 0;
    // A source may deliver less than asked: if 40 of 64 bytes come, the next round asks for 24 at
    // offset + 40. A read of 0 bytes ends the loop.
    while (total < size) {
        std::uint32_t got = 0;
        const TvsResult rc = r->read(r, offset + total, buffer + total, size - total, &got);
        if (rc < 0)
            return rc;
        if (got == 0)
            break;
        total += got;
    }
    *count = total;
    return tvsOk;
}

TvsResult Create(TvsObjectReader* proto, TvsObjectReader** reader, TvsFileFormat* format) {
    if (!reader)
        return tvsErrInvalidArgument;
    auto* r = static_cast<TvsObjectReader*>(TvsAlloc(sizeof(TvsObjectReader)));
    if (!r)
        return tvsErrBadAlloc;
    *r = *proto;
    TvsFileFormat found = tvsFileFormatUnspecified;
    // Runs on the heap copy because detection attaches the zero ranges to it. A failed read fails
    // the creation and leaves `reader` unset.
    const TvsResult rc = TvsDetectPeImage(r, &found);
    if (rc < 0) {
        TvsReaderFree(r);
        return rc;
    }
    *reader = r;
    if (format)
        *format = found;
    return tvsOk;
}

} // namespace

TvsResult TvsCreateCallbackReader(TvsReadCallback callback, void* context, TvsObjectReader** reader,
                                  TvsFileFormat* format) {
    if (!callback)
        return tvsErrInvalidArgument;
    TvsObjectReader proto{ReadCallback, nullptr, 0, callback, context, nullptr, 0};
    return Create(&proto, reader, format);
}

// Only the pointer is kept, so `data` has to outlive the reader.
TvsResult TvsCreateMemoryReader(const std::uint8_t* data, std::uint64_t length, TvsObjectReader** reader,
                                TvsFileFormat* format) {
    if (!data && length)
        return tvsErrInvalidArgument;
    TvsObjectReader proto{ReadMemory, nullptr, 0, nullptr, nullptr, data, length};
    return Create(&proto, reader, format);
}

TvsResult TvsReaderRead(void* context, std::uint64_t offset, std::uint8_t* buffer, std::uint32_t size,
                        std::uint32_t* count) {
    auto* r = static_cast<TvsObjectReader*>(context);
    if (!r || !count || (!buffer && size))
        return tvsErrInvalidArgument;
    const TvsResult rc = r->read(r, offset, buffer, size, count);
    if (rc < 0)
        return rc;
    const std::uint64_t end = offset + *count;
    // Ranges are absolute offsets with an exclusive end: reading 100 bytes at 200 with a range of
    // 216 to 220 clears buffer bytes 16 to 19.
    for (std::uint32_t i = 0; i < r->zero_range_count; ++i) {
        const TvsZeroRange& z = r->zero_ranges[i];
        // Ranges are stored in ascending order, so no later one can overlap either.
        if (z.start >= end)
            break;
        if (z.end > offset) {
            const std::uint64_t from = z.start > offset ? z.start : offset;
            const std::uint64_t to = z.end < end ? z.end : end;
            std::memset(buffer + (from - offset), 0, static_cast<std::size_t>(to - from));
        }
        if (z.end >= end)
            break;
    }
    return rc;
}

TvsResult TvsDetectPeImage(TvsObjectReader* reader, TvsFileFormat* format) {
    if (!reader || !format)
        return tvsErrInvalidArgument;
    *format = tvsFileFormatUnspecified;
    std::uint8_t dos[64];
    std::uint32_t got = 0;
    TvsResult rc = ReadFully(reader, 0, dos, sizeof(dos), &got);
    if (rc < 0)
        return rc;
    const std::uint32_t lfarlc = got == sizeof(dos) ? Le16(dos + 24) : 0;
    // A short file, a missing MZ mark or a relocation table offset inside the DOS header means
    // this is not taken as PE.
    if (got < sizeof(dos) || Le16(dos) != 0x5A4D || (lfarlc >= 1 && lfarlc <= 63))
        return tvsOk;
    const std::uint64_t l = Le32(dos + 60);
    if (l < 64 || l % 4 != 0)
        return tvsOk;
    std::uint8_t nt[248];
    rc = ReadFully(reader, l, nt, sizeof(nt), &got);
    if (rc < 0)
        return rc;
    if (got < sizeof(nt) || Le32(nt) != 0x00004550)
        return tvsOk;
    const std::uint32_t magic = Le16(nt + 24);
    // The image checksum lies at the same place in both header kinds.
    TvsZeroRange ranges[2] = {{l + 88, l + 92}, {0, 0}};
    std::uint32_t count = 1;
    TvsFileFormat found;
    if (magic == 0x10B) {
        // The certificate table is directory entry 4, so it exists only when at least 5 entries
        // are counted. Entries take 8 bytes and start at 120 here, giving 120 + 4 * 8 = 152; the
        // 64-bit header starts them at 136, giving 168.
        if (Le32(nt + 116) >= 5)
            ranges[count++] = TvsZeroRange{l + 152, l + 160};
        found = tvsFileFormatPortableExecutable32;
    } else if (magic == 0x20B) {
        // The 64-bit header is 16 bytes longer than the 248 already read; this read only proves
        // that it is complete.
        std::uint8_t more[16];
        rc = ReadFully(reader, l + 248, more, sizeof(more), &got);
        if (rc < 0)
            return rc;
        if (got < sizeof(more))
            return tvsOk;
        if (Le32(nt + 132) >= 5)
            ranges[count++] = TvsZeroRange{l + 168, l + 176};
        found = tvsFileFormatPortableExecutable64;
    } else {
        return tvsOk;
    }
    auto* array = static_cast<TvsZeroRange*>(TvsAlloc(count * sizeof(TvsZeroRange)));
    if (!array)
        return tvsErrBadAlloc;
    std::memcpy(array, ranges, count * sizeof(TvsZeroRange));
    // The old ranges go only after the new array exists, so a failed allocation leaves the reader
    // as it was.
    TvsFree(reader->zero_ranges);
    reader->zero_ranges = array;
    reader->zero_range_count = count;
    *format = found;
    return tvsOk;
}

// The callback's context and the memory data stay with the caller.
void TvsReaderFree(TvsObjectReader* reader) {
    if (!reader)
        return;
    TvsFree(reader->zero_ranges);
    TvsFree(reader);
}
