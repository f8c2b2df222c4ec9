#include "run_report.h"

#include "folder_variables.h"

#include "platform/file_time.h"
#include "rtl/service_locator.h"
#include "util/trace_line.h"

namespace updater_engine {

RunReporter::RunReporter(oru::IServiceLocator* locator) {
    oru::GetInterface(locator, 0, m_journal);
    oru::GetInterface(locator, 0, m_result);
    oru::GetInterface(locator, 0, m_tracer);
}

void RunReporter::Event(std::uint32_t code, const std::string& message, const std::string& parameter,
                        std::uint32_t value) {
    std::lock_guard<std::mutex> lock(m_lock);
    Trace(code == event_failure ? oru::trace::level_error : oru::trace::level_info,
          parameter.empty() ? message : message + " '" + parameter + "'");
    if (!m_journal)
        return;
    try {
        updater::JournalEvent event;
        event.type = updater::journal_event_type;
        event.code = code;
        event.parameter = FromUtf8(parameter);
        event.time = platform::system_time_as_file_time();
        event.message = FromUtf8(message);
        event.value = value;
        m_journal->OnJournalEvent(&event); // the sink's own failures are its business
    } catch (...) {
        // Out of memory while building the event: the line is lost.
    }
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
    std::lock_guard<std::mutex> lock(m_lock);
    Trace(oru::trace::level_info, "result " + std::to_string(result));
    if (m_result)
        m_result->Publish(&result);
}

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
