/*
 * Passes the run's events to the journal sink and the tracer on a thread of its own, so that a
 * slow sink does not hold up the run until the queue is full. Event stamps and queues a line,
 * DeliverAll takes the lines out one by one, and Flush waits until none is queued or under way.
 * One lock guards the queue and its flags, and one condition serves all waiters, which is why each
 * change notifies all of them.
 */
#include "run_report.h"

#include "folder_variables.h"

#include "platform/file_time.h"
#include "rtl/service_locator.h"
#include "util/trace_line.h"

#include <optional>

namespace updater_engine {

namespace {

// Bounds the memory a slow sink can cost: at this number Event blocks until a line is taken out.
constexpr std::size_t max_waiting_events = 4096;

} // namespace

RunReporter::RunReporter(oru::IServiceLocator* locator, const RunProgress* progress)
    : m_progress(progress) {
    oru::GetInterface(locator, 0, m_journal);
    oru::GetInterface(locator, 0, m_result);
    oru::GetInterface(locator, 0, m_tracer);
}

RunReporter::~RunReporter() {
    {
        // Set under the lock, so that the delivery thread cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> guard(m_lock);
        m_closing = true;
        m_changed.notify_all();
    }
    if (m_delivery.joinable())
        m_delivery.join();
}

void RunReporter::Event(std::uint32_t code, const std::string& message, const std::string& parameter,
                        std::uint32_t value) {
    try {
        Pending event{code, message, parameter, value, 0, {}};
        std::unique_lock<std::mutex> guard(m_lock);
        // Started by the first event, under the lock, so that two threads reporting at once do not
        // both start one.
        if (!m_delivery.joinable())
            m_delivery = std::thread([this] { DeliverAll(); });
        m_changed.wait(guard, [&] { return m_queue.size() < max_waiting_events; });
        // The moment is taken where the event takes its place in the queue, so that events reach the
        // sink in the order of their moments and the progress they carry never goes back.
        event.time = platform::system_time_as_file_time();
        if (m_progress)
            event.progress = m_progress->Now();
        m_queue.push_back(std::move(event));
        m_changed.notify_all();
    } catch (...) {
        // Out of memory, or no thread to be had: the line is lost.
    }
}

void RunReporter::DeliverAll() {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [&] { return !m_queue.empty() || m_closing; });
        // An empty queue here means closing, so lines still queued when the destructor runs are
        // delivered before the thread ends.
        if (m_queue.empty())
            return;
        const Pending event = std::move(m_queue.front());
        m_queue.pop_front();
        // Set in the same hold of the lock that empties the queue; otherwise Flush could return
        // while the last event is still on its way to the sink.
        m_delivering = true;
        m_changed.notify_all();
        // The sink runs unlocked, so other threads can queue events meanwhile.
        guard.unlock();
        Deliver(event);
        guard.lock();
        m_delivering = false;
        m_changed.notify_all();
    }
}

void RunReporter::Deliver(const Pending& pending) {
    Trace(pending.code == event_failure ? oru::trace::level_error : oru::trace::level_info,
          pending.parameter.empty() ? pending.message : pending.message + " '" + pending.parameter + "'");
    if (!m_journal)
        return;
    try {
        updater::JournalEvent event;
        event.type = updater::journal_event_type;
        event.code = pending.code;
        event.parameter = FromUtf8(pending.parameter);
        event.time = pending.time;
        event.message = FromUtf8(pending.message);
        event.value = pending.value;
        // Declared outside the `if` so that it lives through the sink's call, during which Fill
        // answers with the event's moment.
        std::optional<RunProgress::At> at;
        if (m_progress)
            at.emplace(*m_progress, pending.progress);
        m_journal->OnJournalEvent(&event); // the sink's own failures are its business
    } catch (...) {
        // Out of memory while building the event: the line is lost.
    }
}

// Must not be called from inside the sink: the delivery flag stays set until the sink returns, so
// the wait would not end.
void RunReporter::Flush() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return m_queue.empty() && !m_delivering; });
}

void RunReporter::Notice(const std::string& message, const std::string& parameter) {
    Event(event_notice, message, parameter, 0);
}

void RunReporter::Failure(const std::string& message, const std::string& parameter) {
    Event(event_failure, message, parameter, 0);
}

void RunReporter::FileStarted(const std::string& path) {
    Event(updater::journal_event_file_started, "Downloading", path, 0);
}

void RunReporter::FileDone(const std::string& path, std::uint32_t files_done) {
    Event(updater::journal_event_file_done, "Downloaded", path, files_done);
}

void RunReporter::NewerFormat(const std::string& index_path, std::uint32_t format) {
    Event(updater::journal_event_newer_format,
          "The index has format " + std::to_string(format) + ", newer than this engine reads; left alone",
          index_path, format);
}

void RunReporter::Publish(std::int32_t result) {
    // Puts every event queued so far before the result.
    Flush();
    Trace(oru::trace::level_info, "result " + std::to_string(result));
    if (m_result)
        m_result->Publish(&result);
}

// Runs on the delivery thread for events and on the caller's thread for the result.
void RunReporter::Trace(std::uint32_t level, const std::string& text) {
    if (!m_tracer)
        return;
    oru::trace::TraceRecord record;
    if (!record.Begin(m_tracer.get(), level))
        return;
    oru::trace::TraceLine line(record);
    oru::trace::PutText(line, "UpdEngine\t");
    oru::trace::PutText(line, nullptr, 0, text.data(), static_cast<std::uint32_t>(text.size()));
    line.Commit();
}

} // namespace updater_engine
