/*
 * Handles trace records: CreateTraceRecord hands one out, the tracing code fills it, and
 * CommitTraceRecord journals and frees it. The journal pointer and the tracing switch are atomics
 * because the setters and the tracing threads share them. Switching tracing off refuses new
 * records, while one already handed out can still be resized and committed.
 */
#include "updateprocessorlocator.h"

#include "reports/ireportsmanager.h"
#include "util/standard_services.h"

#include "platform/thread.h"

#include <QString>

void UpdateProcessorLocator::addStandardServices() noexcept {
    oru_helpers::AddStandardServices(static_cast<oru::IServiceLocator*>(this));
}

void UpdateProcessorLocator::setJournal(IReportsManager* reportsManager) noexcept {
    m_journal.store(reportsManager);
}

void UpdateProcessorLocator::setTracing(bool on) noexcept {
    m_tracing.store(on);
}

oru::ResultCode UpdateProcessorLocator::CreateTraceRecord(std::uint32_t, char** record, std::uint32_t size) {
    if (!record)
        return oru::codes::invalid_argument;
    void* block = nullptr;
    if (*record)
        block = Realloc(*record, size);
    else if (m_tracing.load())
        block = Alloc(size);
    else
        return oru::codes::not_matched;
    if (!block)
        return oru::codes::out_of_memory; // a held record stays as it was
    *record = static_cast<char*>(block);
    return oru::codes::no_error;
}

oru::ResultCode UpdateProcessorLocator::CommitTraceRecord(char* record, std::uint32_t length) {
    if (!record)
        return oru::codes::invalid_argument;
    oru::ResultCode result = oru::codes::no_error;
    try {
        // Read once, so the null test and the call below use the same manager even if setJournal
        // runs in between.
        if (IReportsManager* journal = m_journal.load()) {
            // Thread id 255 and the bytes abc give a tab, 0xff, a tab and abc.
            const QString text = QStringLiteral("\t0x") + QString::number(platform::current_thread_id(), 16) +
                                 QLatin1Char('\t') + QString::fromUtf8(record, static_cast<int>(length));
            journal->appendJournal(text);
        }
    } catch (...) {
        result = oru::codes::unspecified_error;
    }
    Free(record);
    return result;
}
