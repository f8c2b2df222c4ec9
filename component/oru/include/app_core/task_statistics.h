// app_core::task_manager::task::ITaskStatistics: the statistics facet of a task (0xce81be3f), asked
// from the task object while a run goes on.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"

#include <cstdint>

namespace app_core::task_manager::task {

// The task's progress, fields in this order; all zero or empty before the call.
struct ProgressInfo {
    std::uint32_t files_done = 0;
    std::uint32_t percent = 0; // the run's progress in percent: stage i of n spans 100*i/n to 100*(i+1)/n
    std::uint32_t files_total = 0;
    std::uint32_t speed = 0; // download speed, KiB/s
    std::uint32_t stage = 0; // index of the current stage, from 0
    std::uint32_t stage_count = 0;
    oru::wstring_t current_file;
    oru::wstring_t stage_name;
};

struct ITaskStatistics : oru::IObject {
    static constexpr oru::iid_t IID = 0xce81be3f;

    // Operation 1: fills the record.
    virtual oru::ResultCode GetProgressInfo(ProgressInfo* info) = 0;

protected:
    ~ITaskStatistics() = default;
};

} // namespace app_core::task_manager::task
