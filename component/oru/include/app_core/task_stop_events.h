// app_core::task_manager::task::ITaskStopEvents: how a task of the component modules reports its end.
//
// The starter of a task passes a stop sink to the task's Start; when a started run ends the task
// calls OnStop once, on one of its own threads, with the run's result and text.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"

#include <cstdint>

namespace app_core::task_manager::task {

struct TaskStopRecord {
    std::int32_t result = 0;
    oru::wstring_t text;
};

struct ITaskStopEvents : oru::IObject {
    static constexpr oru::iid_t IID = 0x3c740821;

    // Operation 1: the task's run has ended.
    virtual oru::ResultCode OnStop(const TaskStopRecord* record) = 0;

protected:
    ~ITaskStopEvents() = default;
};

} // namespace app_core::task_manager::task
