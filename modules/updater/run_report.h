// What a run tells the bridge: journal events for the report (type 0x53f2c66c) through the journal
// sink, trace lines through the locator's tracer, and at the end the numeric result through the
// result sink. A missing sink only loses what would have gone to it.
//
// Several threads of a run may report. Events are queued in the order they come and delivered from one
// thread of the reporter's own, one at a time and without holding up the reporting threads (a thread
// waits only while 4096 events wait); Flush waits until everything queued has been delivered, and so
// does the end of the reporter. Texts never carry a credential: they name paths relative to the
// source, folders and fixed reasons.
#pragma once

#include "run_progress.h"

#include "updater/journal_event_sink.h"
#include "updater/result_event_sink.h"

#include "rtl/objptr.h"
#include "rtl/tracer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace oru {
struct IServiceLocator;
}

namespace updater_engine {

// Codes of the engine's own report lines (the sink treats every code alike except 22, 103 and 104).
constexpr std::uint32_t event_notice = 1;
constexpr std::uint32_t event_failure = 2;

class RunReporter {
public:
    // With `progress`, each event carries the run's progress of its moment (see run_progress.h).
    explicit RunReporter(oru::IServiceLocator* locator, const RunProgress* progress = nullptr);
    RunReporter(const RunReporter&) = delete;
    RunReporter& operator=(const RunReporter&) = delete;
    ~RunReporter(); // delivers what is queued

    void Notice(const std::string& message, const std::string& parameter = {});
    void Failure(const std::string& message, const std::string& parameter = {});
    void FileStarted(const std::string& path);
    void FileDone(const std::string& path, std::uint32_t files_done);
    void NewerFormat(const std::string& index_path, std::uint32_t format);
    // The result, once every event queued before it is delivered.
    void Publish(std::int32_t result);
    // Waits until every event queued so far is delivered.
    void Flush();

    // A trace line at the level (oru::trace::level_*) with the engine's tag.
    void Trace(std::uint32_t level, const std::string& text);

private:
    struct Pending {
        std::uint32_t code;
        std::string message;
        std::string parameter;
        std::uint32_t value;
        std::uint64_t time;
        RunProgress::Moment progress;
    };
    void Event(std::uint32_t code, const std::string& message, const std::string& parameter,
               std::uint32_t value);
    void Deliver(const Pending& event);
    void DeliverAll(); // the delivery thread

    oru::objptr_t<updater::ILegacyJournalEventSink> m_journal;
    oru::objptr_t<updater::ITlshellResultEventSink> m_result;
    oru::objptr_t<oru::ITracer> m_tracer;
    const RunProgress* m_progress;
    std::mutex m_lock; // guards the queue, never held while an event is delivered
    std::condition_variable m_changed;
    std::deque<Pending> m_queue;
    bool m_delivering = false;
    bool m_closing = false;
    std::thread m_delivery; // started with the first event
};

} // namespace updater_engine
