// What a run tells the bridge: journal events for the report (type 0x53f2c66c) through the journal
// sink, trace lines through the locator's tracer, and at the end the numeric result through the
// result sink. A missing sink only loses what would have gone to it.
//
// Several threads of a run may report; events are sent one at a time. Texts never carry a credential: they
// name paths relative to the source, folders and fixed reasons.
#pragma once

#include "updater/journal_event_sink.h"
#include "updater/result_event_sink.h"

#include "rtl/objptr.h"
#include "rtl/tracer.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace oru {
struct IServiceLocator;
}

namespace updater_engine {

// Codes of the engine's own report lines (the sink treats every code alike except 22, 103 and 104).
constexpr std::uint32_t event_notice = 1;
constexpr std::uint32_t event_failure = 2;

class RunReporter {
public:
    explicit RunReporter(oru::IServiceLocator* locator);

    void Notice(const std::string& message, const std::string& parameter = {});
    void Failure(const std::string& message, const std::string& parameter = {});
    void FileStarted(const std::string& path);
    void FileDone(const std::string& path, std::uint32_t files_done);
    void NewerFormat(const std::string& index_path, std::uint32_t format);
    void Publish(std::int32_t result);

    // A trace line at the level (oru::trace::level_*) with the engine's tag.
    void Trace(std::uint32_t level, const std::string& text);

private:
    void Event(std::uint32_t code, const std::string& message, const std::string& parameter,
               std::uint32_t value);

    oru::objptr_t<updater::ILegacyJournalEventSink> m_journal;
    oru::objptr_t<updater::ITlshellResultEventSink> m_result;
    oru::objptr_t<oru::ITracer> m_tracer;
    std::mutex m_lock; // the run's threads report one at a time
};

} // namespace updater_engine
