/*
 * Reads an object chunk by chunk through a callback, finds signature blocks in it and hashes it in
 * the same pass. Run gives each chunk to a TvsBlockFinder, which reports a block through OnBlock
 * and then tells through Settled how far the bytes may be hashed. OnBlock hashes up to the block,
 * clones the hasher there and copies the block, so a later block replaces an earlier one. After
 * the pass TvsScanSignatureBlocks finalises the clone and the hasher and hands the block to the
 * caller.
 */
#include "tvs/tvs_signature_block.h"

#include "tvs/tvs_alloc.h"
#include "tvs_block_finder.h"

#include <cstring>

namespace {

// The object's bytes not yet fed to the hasher: [m_hashed, m_end) at m_buffer + (m_hashed - m_base).
// A block is taken after the bytes before it were hashed, so the digest before it is a clone of the
// hasher at that moment, finalised at the end.
class Scan : public TvsBlockFinder::Listener {
public:
    Scan(TvsHasher* hasher, bool want_snapshot)
        : m_hasher(hasher)
        , m_want_snapshot(want_snapshot) {}
    ~Scan() {
        TvsFree(m_buffer);
        TvsFree(m_block);
        if (m_snapshot)
            m_snapshot->operations->free(m_snapshot);
    }

    TvsResult Run(TvsReadCallback read, void* reader) {
        if (!Reserve(tvsSignatureScanChunk))
            return tvsErrBadAlloc;
        TvsBlockFinder finder(this);
        for (;;) {
            if (!Reserve(tvsSignatureScanChunk))
                return tvsErrBadAlloc;
            std::uint32_t got = 0;
            std::uint8_t* tail = m_buffer + (m_end - m_base);
            TvsResult rc = read(reader, m_end, tail, tvsSignatureScanChunk, &got);
            if (rc < 0)
                return rc;
            // A reader that reports more than it was offered is cut back, so m_end stays within
            // the reserved bytes.
            if (got > tvsSignatureScanChunk)
                got = tvsSignatureScanChunk;
            m_end += got;
            // A read of zero bytes marks the end of the object; the finder still gets one last
            // pass, with final set, over what is not yet hashed.
            const bool final = got == 0;
            // OnBlock may advance m_hashed during this call, but only Reserve moves m_buffer, so
            // the pointer passed here stays valid.
            rc = finder.Advance(At(m_hashed), m_hashed, m_end, final);
            if (rc >= 0)
                rc = HashTo(finder.Settled());
            if (rc < 0)
                return rc;
            if (final)
                return tvsOk;
        }
    }

    TvsResult OnBlock(std::uint64_t offset, std::uint32_t length) override {
        TvsResult rc = HashTo(offset);
        if (rc < 0)
            return rc;
        // The clone has to be taken after HashTo and before a byte of the block is hashed; the
        // running hasher then goes on for the whole digest.
        if (m_hasher && m_want_snapshot) {
            TvsHasher* snapshot = nullptr;
            rc = m_hasher->operations->clone(m_hasher, &snapshot);
            if (rc < 0)
                return rc;
            snapshot->started = m_hasher->started;
            if (m_snapshot)
                m_snapshot->operations->free(m_snapshot);
            m_snapshot = snapshot;
        }
        // The old contents need no copy because they are overwritten below. With a capacity of
        // 100, a block of 60 reuses the buffer and one of 200 replaces it.
        if (length > m_block_capacity) {
            auto* grown = static_cast<std::uint8_t*>(TvsAlloc(length));
            if (!grown)
                return tvsErrBadAlloc;
            TvsFree(m_block);
            m_block = grown;
            m_block_capacity = length;
        }
        std::memcpy(m_block, At(offset), length);
        m_block_length = length;
        m_block_offset = offset;
        m_found = true;
        return tvsOk;
    }

    std::uint64_t m_end = 0;
    std::uint8_t* m_block = nullptr;
    std::uint32_t m_block_capacity = 0;
    std::uint32_t m_block_length = 0;
    std::uint64_t m_block_offset = 0;
    bool m_found = false;
    TvsHasher* m_snapshot = nullptr;

private:
    const std::uint8_t* At(std::uint64_t offset) const { return m_buffer + (offset - m_base); }

    TvsResult HashTo(std::uint64_t offset) {
        // An offset at or behind m_hashed changes nothing, so no byte is hashed twice. Without a
        // hasher the offset still advances, which lets Reserve drop the bytes.
        if (offset <= m_hashed)
            return tvsOk;
        if (m_hasher) {
            const TvsResult rc =
                TvsUpdateHasher(m_hasher, At(m_hashed), static_cast<std::size_t>(offset - m_hashed));
            if (rc < 0)
                return rc;
        }
        m_hashed = offset;
        return tvsOk;
    }

    // Room for `n` more bytes after m_end; the hashed bytes are dropped first.
    bool Reserve(std::uint64_t n) {
        // With m_base 0, m_hashed 900, m_end 1000, capacity 1200 and n 500, the 100 unhashed bytes
        // move to the front, m_base becomes 900 and 600 bytes are asked for.
        const std::uint64_t kept = m_end - m_hashed;
        if (m_hashed > m_base && (m_end - m_base) + n > m_capacity) {
            std::memmove(m_buffer, m_buffer + (m_hashed - m_base), kept);
            m_base = m_hashed;
        }
        return TvsGrowArray(&m_buffer, &m_capacity, kept + n, n);
    }

    TvsHasher* m_hasher;
    bool m_want_snapshot;
    std::uint8_t* m_buffer = nullptr;
    std::uint64_t m_capacity = 0;
    std::uint64_t m_base = 0;   // object offset of m_buffer[0]
    std::uint64_t m_hashed = 0; // bytes before it were fed to the hasher
};

} // namespace

TvsResult TvsScanSignatureBlocks(TvsReadCallback read, void* reader, std::uint64_t* total_size,
                                 std::uint8_t** block, std::uint32_t* block_length,
                                 std::uint64_t* block_offset, TvsHasher* hasher,
                                 std::uint8_t* digest_before_block, std::uint8_t* digest_whole) {
    // A hasher and at least one digest output must come together; either without the other is
    // refused.
    if (!read || !reader || !block || !block_length || !block_offset ||
        (!hasher && (digest_before_block || digest_whole)) ||
        (hasher && !digest_before_block && !digest_whole))
        return tvsErrInvalidArgument;
    const std::uint32_t digest_length = hasher ? TvsGetHasherDigestLength(hasher) : 0;
    Scan scan(hasher, digest_before_block != nullptr);
    TvsResult rc = scan.Run(read, reader);
    if (rc < 0)
        return rc;
    // Without a block there is no clone, so digest_before_block stays unwritten, while
    // digest_whole and total_size are still filled.
    if (scan.m_found && digest_before_block) {
        rc = TvsFinalizeHasher(scan.m_snapshot, digest_before_block, digest_length);
        if (rc < 0)
            return rc;
    }
    if (digest_whole) {
        rc = TvsFinalizeHasher(hasher, digest_whole, digest_length);
        if (rc < 0)
            return rc;
    }
    if (total_size)
        *total_size = scan.m_end;
    if (!scan.m_found)
        return tvsSignatureNotFound;
    *block = scan.m_block;
    *block_length = scan.m_block_length;
    *block_offset = scan.m_block_offset;
    // Clearing the member keeps the destructor of scan from freeing the block, which the caller
    // now owns.
    scan.m_block = nullptr; // handed over
    return tvsOk;
}
