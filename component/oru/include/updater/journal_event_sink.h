// updater::ILegacyJournalEventSink: where the update engine sends its journal events (the bridge's
// report adapter, interface 0xbee8b83c, found in the locator by key 0).
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"

#include <cstdint>

namespace updater {

// Record type ids the sink reads; others are ignored.
constexpr std::uint32_t journal_event_type = 0x53f2c66c;
constexpr std::uint32_t journal_event_type_alt = 0x2acf1ff4;

// Event codes.
constexpr std::uint32_t journal_event_newer_format = 22;  // an index of a newer format than the engine knows
constexpr std::uint32_t journal_event_file_started = 103; // parameter: the file's path
constexpr std::uint32_t journal_event_file_done = 104;    // parameter: the file's path

struct JournalEvent {
    std::uint32_t type = journal_event_type;
    std::uint32_t code = 0;
    oru::wstring_t parameter; // appended to the message in the report, in quotes, when not empty
    std::uint64_t time = 0;   // when it happened, 100 ns ticks since 1601 (UTC); the sink does not read it
    oru::wstring_t message;
    std::uint32_t value = 0;
};

struct ILegacyJournalEventSink : oru::IObject {
    static constexpr oru::iid_t IID = 0xbee8b83c;

    // Operation 1: one event; called on the engine's threads.
    virtual oru::ResultCode OnJournalEvent(const JournalEvent* event) = 0;

protected:
    ~ILegacyJournalEventSink() = default;
};

} // namespace updater
