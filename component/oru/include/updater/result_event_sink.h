// updater::ITlshellResultEventSink: where the update engine publishes the numeric result of a run
// (the bridge's report adapter, interface 0xa144d9f7, found in the locator by key 0). The engine
// publishes before it reports the run's end to the task's stop sink.
#pragma once

#include "rtl/object.h"

#include <cstdint>

namespace updater {

// Results of an update run, with the texts the run's end carries (the bridge turns texts into
// result keys, so they are fixed).
constexpr std::int32_t run_result_published = 0;           // "Retranslation successful" (the bridge's text)
constexpr std::int32_t run_result_up_to_date = 1;          // "All files are up-to-date" (the bridge's text)
constexpr std::int32_t run_result_files_damaged = -5;      // "Update files are damaged"
constexpr std::int32_t run_result_source_unavailable = -6; // "Update source is not available"
constexpr std::int32_t run_result_destination_unavailable = -7; // "Destination folder is not available"

struct ITlshellResultEventSink : oru::IObject {
    static constexpr oru::iid_t IID = 0xa144d9f7;

    // Operation 1: the run's result.
    virtual oru::ResultCode Publish(const std::int32_t* result) = 0;

protected:
    ~ITlshellResultEventSink() = default;
};

} // namespace updater
