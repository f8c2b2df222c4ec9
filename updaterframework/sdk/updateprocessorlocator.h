// UpdateProcessor::LocatorImpl: the update processor's private service locator, into which
// "config.osm" loads the update engine and the processor registers the bridge's services.
//
// It is the framework's locator with the base services of "tl_service" registered at construction,
// and with a tracer of its own: every line traced through it, the component modules' included, goes
// to the application's trace journal while tracing (`TurnTrace`) is switched on, as
// "\t0x" + the committing thread's id in lower-case hexadecimal + "\t" + the line's text.
//
// Decision: the tracer is called from the engine's and the pool's threads, so it touches no Qt object
// of the model: it reads an atomic copy of `TurnTrace` that the processor keeps current on its own
// thread, and writes through the reports manager taken at construction (whose operations are safe on
// any thread), never through the container.
#pragma once

#include "util/service_locator_impl.h"

#include <atomic>
#include <cstdint>

class IReportsManager;

class UpdateProcessorLocator : public oru_helpers::SLocImpl {
public:
    // Registers the base services (oru_helpers::AddStandardServices). Called once the locator is whole
    // (its counting comes from oru::AutoObject, so not from its own constructor).
    void addStandardServices() noexcept;

    // Where committed lines go; none before it is set (a commit then only frees the record).
    void setJournal(IReportsManager* reportsManager) noexcept;
    // The copy of `TurnTrace`; false until the processor sets it.
    void setTracing(bool on) noexcept;

    // A null `record` gives 0x80000046. A held record (*record not null) is resized through the
    // allocator; a new one of `size` bytes is allocated only while tracing is on (else 0x8000004a "Not
    // matched" and no record). A failed allocation gives 0x80000041. The level is not looked at.
    oru::ResultCode CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) override;
    // A null record gives 0x80000046; otherwise the line (its `length` bytes read as UTF-8) goes to the
    // journal, any exception giving 0x8000004b. The record is always freed.
    oru::ResultCode CommitTraceRecord(char* record, std::uint32_t length) override;

protected:
    ~UpdateProcessorLocator() = default;

private:
    std::atomic<IReportsManager*> m_journal{nullptr};
    std::atomic<bool> m_tracing{false};
};
