// A plain reference for the object scanner and TvsFindLastSignatureBlock: the scan done the direct
// way, copying each candidate block and checking it whole with TvsSignatureBlockCheck. It takes time
// proportional to the candidates' sizes, so it only serves tests and fuzzing on small objects.
#pragma once

#include "tvs/tvs_signature_block.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace tvs_reference {

struct ScanResult {
    bool found = false;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
    std::uint64_t total = 0;
    std::uint64_t snapshot_at = 0; // bytes fed before the digest before the block was taken
    std::vector<std::uint8_t> fed; // every byte handed to the hasher, in order
};

// The last valid block of `bytes`: at each position a valid block is taken and skipped whole,
// anything else advances one byte; nothing is found in 22 bytes or fewer.
inline bool FindLast(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t* position,
                     std::uint32_t* length) {
    bool found = false;
    if (count <= tvsSignatureBlockOverhead)
        return false;
    std::uint32_t at = 0;
    while (count - at > tvsSignatureBlockOverhead) {
        std::uint32_t n = 0;
        if (TvsSignatureBlockCheck(bytes + at, count - at, &n) == 0) {
            *position = at;
            *length = n;
            found = true;
            at += n;
        } else {
            at += 1;
        }
    }
    return found;
}

// The scan over chunks that `read` gives (offset, buffer, size) -> count, 0 at the end.
inline ScanResult
Scan(const std::function<std::uint32_t(std::uint64_t, std::uint8_t*, std::uint32_t)>& read) {
    ScanResult r;
    std::vector<std::uint8_t> chunk(tvsSignatureScanChunk);
    std::vector<std::uint8_t> candidate;
    std::uint32_t capacity = 22;
    bool collecting = false;
    auto feed = [&](const std::uint8_t* p, std::size_t n) { r.fed.insert(r.fed.end(), p, p + n); };
    auto take = [&](std::uint32_t size) {
        r.found = true;
        r.offset = r.fed.size();
        r.length = size;
        r.snapshot_at = r.fed.size();
    };
    for (;;) {
        const std::uint32_t n = read(r.total, chunk.data(), tvsSignatureScanChunk);
        if (n == 0)
            break;
        r.total += n;
        const std::uint8_t* data = chunk.data();
        std::uint32_t i = 0;
        while (i < n) {
            if (!collecting) {
                std::uint32_t pos = 0;
                if (TvsFindSignatureMarker(data + i, n - i, &pos) == 0) {
                    feed(data + i, n - i);
                    i = n;
                    break;
                }
                feed(data + i, pos);
                i += pos;
                collecting = true;
                capacity = 22;
                candidate.clear();
            }
            const std::uint32_t more =
                std::min<std::uint32_t>(n - i, capacity - static_cast<std::uint32_t>(candidate.size()));
            candidate.insert(candidate.end(), data + i, data + i + more);
            i += more;
            while (collecting && candidate.size() == capacity) {
                std::uint32_t size = 0;
                const TvsResult rc = TvsSignatureBlockCheck(candidate.data(), capacity, &size);
                if (rc == 2) {
                    capacity = size;
                    break;
                }
                std::uint32_t from = 0;
                if (rc == 0) {
                    take(size);
                    from = size;
                } else {
                    from = 1;
                }
                std::uint32_t pos = 0;
                const std::uint32_t rest = static_cast<std::uint32_t>(candidate.size()) - from;
                if (rest && TvsFindSignatureMarker(candidate.data() + from, rest, &pos) != 0) {
                    feed(candidate.data(), from + pos);
                    candidate.erase(candidate.begin(), candidate.begin() + from + pos);
                    capacity = std::max<std::uint32_t>(static_cast<std::uint32_t>(candidate.size()), 22);
                } else {
                    feed(candidate.data(), candidate.size());
                    candidate.clear();
                    capacity = 22;
                    collecting = rc == 0; // after a valid block an empty candidate goes on collecting
                }
            }
        }
    }
    if (!candidate.empty()) {
        std::uint32_t pos = 0, size = 0;
        if (FindLast(candidate.data(), static_cast<std::uint32_t>(candidate.size()), &pos, &size)) {
            feed(candidate.data(), pos);
            take(size);
            feed(candidate.data() + pos, candidate.size() - pos);
        } else {
            feed(candidate.data(), candidate.size());
        }
    }
    return r;
}

} // namespace tvs_reference
