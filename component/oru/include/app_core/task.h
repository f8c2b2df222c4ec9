// app_core::task_manager::task::ITask: a task of the component modules (interface 0xa47bf9af), found in
// the locator by interface and the task's service key (the update task 0xb69c1344, the agreements
// task 0xd02d11a3).
#pragma once

#include "app_core/task_stop_events.h"

#include "rtl/object.h"

#include <cstdint>

namespace app_core::task_manager::task {

struct ITask : oru::IObject {
    static constexpr oru::iid_t IID = 0xa47bf9af;

    // Operation 1: starts a run with the task's current settings. 0 when the run started (its end
    // then comes through `stop_events`, which the task holds until then); 0x8000006a "Invalid state"
    // while a run is under way; another negative code when it could not start (no end report then).
    // The meaning of `value` is the task's.
    virtual oru::ResultCode Start(std::uint32_t value, ITaskStopEvents* stop_events) = 0;
    // Operation 2: stops the run under way, if any, and returns when it has stopped.
    virtual oru::ResultCode Stop() = 0;

protected:
    ~ITask() = default;
};

} // namespace app_core::task_manager::task
