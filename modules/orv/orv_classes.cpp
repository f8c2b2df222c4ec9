/*
 * Turns each construction, settings update and flush of the Orv classes into one write to the
 * record file, made through the object's own locator. Null arguments are refused before anything
 * is written; otherwise the writer's result decides what the caller gets. The objects keep no copy
 * of the settings they receive.
 */
#include "orv_classes.h"

#include "orv_records.h"

namespace orv_module {

oru::ResultCode QueueSenderImpl::Construct(const orv::PQueueSenderSettings* settings) {
    return settings ? RecordQueueSender(Locator(), *settings) : oru::codes::invalid_argument;
}

oru::ResultCode CheckerImpl::Construct(const orv::OrvCheckerSettings* settings) {
    return settings ? RecordChecker(Locator(), *settings) : oru::codes::invalid_argument;
}

oru::ResultCode DiscoveryImpl::Construct(const orv::DiscoverySettings* settings) {
    return settings ? RecordDiscovery(Locator(), "discovery", *settings) : oru::codes::invalid_argument;
}

// Writes to a node of its own, so an update leaves the record of the construction settings as it
// was.
oru::ResultCode DiscoveryImpl::SetSettings(const orv::DiscoverySettings* settings) {
    return settings ? RecordDiscovery(Locator(), "discoverySettings", *settings)
                    : oru::codes::invalid_argument;
}

oru::ResultCode OrvClientImpl::Construct(const orv::OrvSettings* settings) {
    return settings ? RecordClient(Locator(), *settings) : oru::codes::invalid_argument;
}

oru::ResultCode OrvClientImpl::FlushStatistics(const oru::types::vector_t<oru::string_t>* names,
                                               std::uint32_t value1, std::uint32_t value2,
                                               orv::IOrvFlushCompletionCallback* callback) {
    if (!names || !callback)
        return oru::codes::invalid_argument;
    const oru::ResultCode recorded = RecordFlush(Locator(), *names, value1, value2);
    if (oru::Failed(recorded))
        return recorded;
    // Runs on the caller's thread and only after the flush has been recorded, so the callback has
    // returned before the caller sees the result.
    callback->OnFlushCompleted(oru::codes::no_error);
    return oru::codes::no_error;
}

} // namespace orv_module
