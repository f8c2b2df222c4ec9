/*
 * Finds signature blocks in an object handed over window by window. Advance goes from stop to
 * stop, where a stop is the end of a newly found header or the earliest candidate end in the event
 * heap, and first brings the shared CRC register exactly there. At each stop it runs Close, then
 * Open, then Settle: candidates ending there must be judged before Open may restart the register,
 * and Settle needs their new states. Scan position, register, candidates and events carry over to
 * the next call.
 */
#include "tvs_block_finder.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_crc32.h"
#include "tvs/tvs_signature_block.h"
#include "tvs_block_header.h"

#include <cstring>

namespace {

constexpr std::uint64_t nowhere = ~std::uint64_t{0};

enum : std::uint8_t { open = 0, valid = 1, invalid = 2 };

// The smallest capacity of the candidate and event arrays.
constexpr std::uint64_t first_capacity = 64;

} // namespace

struct TvsBlockFinder::Candidate {
    std::uint64_t offset;
    std::uint32_t stored_length;
    std::uint32_t crc;         // expected CRC of the stored payload followed by "%%"
    std::uint32_t register_at; // the running register where the stored payload begins
    std::uint8_t state;
};

struct TvsBlockFinder::Event {
    std::uint64_t position; // a candidate's end
    // An id and not an index, because Open moves candidates to the front of their array; id -
    // m_base gives the current slot.
    std::uint64_t id;
};

TvsBlockFinder::TvsBlockFinder(Listener* listener) noexcept
    : m_listener(listener) {}

TvsBlockFinder::~TvsBlockFinder() {
    TvsFree(m_candidates);
    TvsFree(m_events);
}

std::uint64_t TvsBlockFinder::Settled() const noexcept {
    // The front candidate starts below m_scan, since scanning goes on one byte past its marker;
    // its offset holds the result back so that the next window still covers the whole block.
    if (m_head < m_tail) {
        const std::uint64_t front = m_candidates[m_head - m_base].offset;
        return front < m_scan ? front : m_scan;
    }
    return m_scan;
}

// Sifts up by moving later parents down into the hole and writing the new event once. The count
// rises only after the array has grown, so a failure leaves the heap as it was.
bool TvsBlockFinder::PushEvent(std::uint64_t position, std::uint64_t id) {
    if (!TvsGrowArray(&m_events, &m_event_capacity, m_event_count + 1, first_capacity))
        return false;
    std::uint64_t i = m_event_count++;
    while (i > 0) {
        const std::uint64_t parent = (i - 1) / 2;
        if (m_events[parent].position <= position)
            break;
        m_events[i] = m_events[parent];
        i = parent;
    }
    m_events[i] = Event{position, id};
    return true;
}

// Needs a heap that is not empty. The last event sinks from the root until no child ends earlier;
// if it was the only one, nothing is written back.
void TvsBlockFinder::PopEvent() {
    const Event last = m_events[--m_event_count];
    std::uint64_t i = 0;
    for (;;) {
        std::uint64_t child = 2 * i + 1;
        if (child >= m_event_count)
            break;
        if (child + 1 < m_event_count && m_events[child + 1].position < m_events[child].position)
            ++child;
        if (m_events[child].position >= last.position)
            break;
        m_events[i] = m_events[child];
        i = child;
    }
    if (m_event_count)
        m_events[i] = last;
}

TvsResult TvsBlockFinder::Open(std::uint64_t offset, std::uint32_t stored_length, std::uint32_t crc) {
    // Moving only when the dead part exceeds half the capacity keeps the copying rare: with room
    // for 64, it takes 33 dead slots. Ids stay valid because m_base moves along.
    if (m_head - m_base > m_capacity / 2) {
        // Candidates before the head are gone: move the alive ones to the front.
        std::memmove(m_candidates, m_candidates + (m_head - m_base), (m_tail - m_head) * sizeof(Candidate));
        m_base = m_head;
    }
    if (!TvsGrowArray(&m_candidates, &m_capacity, m_tail - m_base + 1, first_capacity) ||
        !PushEvent(offset + stored_length + tvsSignatureBlockOverhead, m_tail))
        return tvsErrBadAlloc;
    if (m_open == 0)
        m_register = 0xFFFFFFFFu; // the first open candidate starts the register afresh
    // The CRC of the payload followed by "%%", from the header's CRC of the payload.
    static const std::uint8_t trailer[2] = {'%', '%'};
    // The header holds a finished CRC. Inverting it gives back the running register, so the two
    // trailer bytes can be appended before inverting again.
    const std::uint32_t expected = TvsCrc32Update(crc ^ 0xFFFFFFFFu, trailer, 2) ^ 0xFFFFFFFFu;
    // The pass stands at the end of the header here, so m_register is the value just before the
    // first stored payload byte, as register_at requires.
    m_candidates[m_tail - m_base] = Candidate{offset, stored_length, expected, m_register, open};
    ++m_tail;
    ++m_open;
    return tvsOk;
}

void TvsBlockFinder::Close(std::uint64_t id, const std::uint8_t* window, std::uint64_t window_offset) {
    // A dropped candidate's event stays in the heap and still arrives here. DropFront has already
    // lowered m_open for it, so counting again would break the total.
    if (id < m_head)
        return; // dropped with a block taken around it
    Candidate& c = m_candidates[id - m_base];
    const std::uint8_t* trailer = window + (c.offset + 20 + c.stored_length - window_offset);
    // The register must stand at the candidate's end. The stretch is the stored payload plus 2
    // because the expected CRC includes the trailer.
    const bool ok = trailer[0] == '%' && trailer[1] == '%' &&
                    TvsCrc32OfStretch(c.register_at, m_register, std::uint64_t{c.stored_length} + 2) == c.crc;
    c.state = ok ? valid : invalid;
    --m_open;
}

void TvsBlockFinder::DropFront() {
    // A candidate that Close has settled was already taken out of m_open.
    if (m_candidates[m_head - m_base].state == open)
        --m_open;
    ++m_head;
}

TvsResult TvsBlockFinder::Settle() {
    while (m_head < m_tail) {
        const Candidate& front = m_candidates[m_head - m_base];
        // A later candidate may lie inside this one, so even a valid one has to wait until the
        // front is decided.
        if (front.state == open)
            break;
        if (front.state == valid) {
            const std::uint64_t offset = front.offset;
            const std::uint32_t length = front.stored_length + tvsSignatureBlockOverhead;
            const TvsResult rc = m_listener->OnBlock(offset, length);
            if (rc < 0)
                return rc;
            // Offsets rise with the ids, so the dropped candidates are adjacent. A block at 100 of
            // length 50 sets m_taken to 150: a candidate at 120 goes, one at 150 stays.
            m_taken = offset + length;
            ++m_head;
            while (m_head < m_tail && m_candidates[m_head - m_base].offset < m_taken)
                DropFront();
        } else {
            ++m_head;
        }
    }
    return tvsOk;
}

TvsResult TvsBlockFinder::Advance(const std::uint8_t* window, std::uint64_t window_offset, std::uint64_t end,
                                  bool final) {
    auto at = [&](std::uint64_t position) { return window + (position - window_offset); };
    for (;;) {
        // The next marker with a valid header whose header is complete, at or after m_scan.
        std::uint64_t marker = nowhere;
        TvsBlockHeader header{};
        while (m_scan < end) {
            const auto* p = static_cast<const std::uint8_t*>(std::memchr(at(m_scan), 0x0D, end - m_scan));
            if (!p) {
                m_scan = end;
                break;
            }
            const std::uint64_t position = window_offset + static_cast<std::uint64_t>(p - window);
            const std::uint64_t rest = end - position;
            if (rest < 20) {
                // A block may still start here once more bytes come.
                const bool may_start = std::memcmp(p, tvsSignatureMarker, rest < 4 ? rest : 4) == 0;
                // With fewer than 20 bytes left, a possible marker is kept for the next window by
                // leaving m_scan on it. At the object's end no header can follow, so the scan
                // moves on.
                m_scan = may_start && !final ? position : position + 1;
                if (may_start && !final)
                    break;
                continue;
            }
            if (position < m_taken || !TvsReadBlockHeader(p, &header)) {
                m_scan = position + 1;
                continue;
            }
            // m_scan stays on the marker until Open succeeds. An earlier event may be handled
            // first, and if it takes a block reaching over this position, the next round looks
            // again and rejects the marker through m_taken.
            m_scan = position;
            marker = position;
            break;
        }
        std::uint64_t next = marker == nowhere ? nowhere : marker + 20;
        if (m_event_count && m_events[0].position < next)
            next = m_events[0].position;
        const std::uint64_t target = next < end ? next : end;
        // With no open candidate the bytes need no CRC; only the position moves, and Open restarts
        // the register later.
        if (m_open > 0 && target > m_crc_at)
            m_register = TvsCrc32Update(m_register, at(m_crc_at), target - m_crc_at);
        m_crc_at = target;
        // Also true when there is neither marker nor event. A candidate ending beyond this window
        // keeps its event for a later call.
        if (next > end)
            break;
        // Several candidates can end at the same position, and all of them are closed with the
        // same register value.
        while (m_event_count && m_events[0].position == next) {
            const std::uint64_t id = m_events[0].id;
            PopEvent();
            Close(id, window, window_offset);
        }
        if (marker != nowhere && marker + 20 == next) {
            const TvsResult rc = Open(marker, header.stored_length, header.crc);
            if (rc < 0)
                return rc;
            // Only one byte past the marker, not past the block: if this candidate proves invalid,
            // markers within it count on their own.
            m_scan = marker + 1;
        }
        const TvsResult rc = Settle();
        if (rc < 0)
            return rc;
    }
    if (final) {
        // Candidates that would end past the object are content.
        for (std::uint64_t id = m_head; id < m_tail; ++id) {
            Candidate& c = m_candidates[id - m_base];
            if (c.state == open)
                c.state = invalid;
        }
        m_open = 0;
        m_event_count = 0;
        m_scan = end;
        // Valid candidates held back behind an open one can be taken now that the open ones are
        // marked invalid.
        return Settle();
    }
    return tvsOk;
}
