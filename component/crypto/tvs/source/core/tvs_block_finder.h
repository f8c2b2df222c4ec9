// The block finder behind the scanner and TvsFindLastSignatureBlock: one left-to-right pass that
// takes the blocks of the rule (a valid block is taken and skipped whole, anything else is content)
// in time linear in the object's size.
//
// Every marker with a valid header opens a candidate. A candidate's CRC is not computed over a copy
// of its bytes: one running CRC register passes over the object while candidates are open, and a
// candidate's CRC follows from the register at its two ends and its length (CRC-32 is affine in its
// start register). A candidate is settled when the pass reaches its end; the front of the open
// candidates, in object order, is then taken or dropped, and the candidates inside a taken block are
// dropped with it. Bytes before the front candidate (and before the first position that might still
// start one) are settled content.
#pragma once

#include "tvs/tvs_result.h"

#include <cstdint>

class TvsBlockFinder {
public:
    struct Listener {
        // A block taken by the rule, in object order; the last one is the result. A negative result
        // ends the pass.
        virtual TvsResult OnBlock(std::uint64_t offset, std::uint32_t length) = 0;

    protected:
        ~Listener() = default;
    };

    explicit TvsBlockFinder(Listener* listener) noexcept;
    ~TvsBlockFinder();
    TvsBlockFinder(const TvsBlockFinder&) = delete;
    TvsBlockFinder& operator=(const TvsBlockFinder&) = delete;

    // Goes on over the object's bytes up to `end`; `window` holds the bytes from `window_offset` (at
    // most Settled() of the previous call, 0 at first) to `end`. `final`: the object ends at `end`.
    // 0, -7, or the listener's failure.
    TvsResult Advance(const std::uint8_t* window, std::uint64_t window_offset, std::uint64_t end, bool final);

    // Bytes before this offset will never be part of a block taken later.
    std::uint64_t Settled() const noexcept;

private:
    struct Candidate;
    struct Event;

    TvsResult Open(std::uint64_t offset, std::uint32_t stored_length, std::uint32_t crc);
    void Close(std::uint64_t id, const std::uint8_t* window, std::uint64_t window_offset);
    TvsResult Settle();
    void DropFront();
    bool PushEvent(std::uint64_t position, std::uint64_t id);
    void PopEvent();

    Listener* m_listener;
    std::uint64_t m_scan = 0;   // positions below were examined for a marker
    std::uint64_t m_taken = 0;  // end of the last block taken: markers below it are inside it
    std::uint64_t m_crc_at = 0; // position of the running register
    std::uint32_t m_register = 0;
    std::uint64_t m_open = 0;          // alive candidates not yet settled
    Candidate* m_candidates = nullptr; // alive candidates in object order: [m_head, m_tail)
    std::uint64_t m_head = 0;          // id of m_candidates[0] is m_base + index
    std::uint64_t m_base = 0;
    std::uint64_t m_tail = 0;
    std::uint64_t m_capacity = 0;
    Event* m_events = nullptr; // min-heap of candidate ends
    std::uint64_t m_event_count = 0;
    std::uint64_t m_event_capacity = 0;
};
