// licensing_init::StopNotification: the agreements task's stop sink. It keeps the reported result and
// signals a manual-reset event when the task reports.
//
// The result starts as 0x80000221 "Operation timeout" and is atomic: the task writes it on its own
// thread, the waiting run reads it after the wait, also after a wait that timed out.
#pragma once

#include "app_core/task_stop_events.h"

#include "platform/event.h"
#include "rtl/object_impl.h"

#include <atomic>
#include <cstdint>

namespace licensing_init {

class StopNotification : public app_core::task_manager::task::ITaskStopEvents {
public:
    using interfaces = oru::interface_list<app_core::task_manager::task::ITaskStopEvents>;

    // Stores the record's result (not its text), signals the event and answers 0; a null record
    // changes nothing and gives 0x80000046.
    oru::ResultCode OnStop(const app_core::task_manager::task::TaskStopRecord* record) override;

    // True when the task reported (or the wait was ended) within `timeout_ms`.
    bool WaitFor(std::uint32_t timeout_ms) noexcept { return m_stopped.wait_for(timeout_ms); }
    // Ends every wait, now and later, without a report: the result stays as it is.
    void EndWait() noexcept { m_stopped.set(); }
    oru::ResultCode Result() const noexcept { return m_result.load(std::memory_order_acquire); }

protected:
    ~StopNotification() = default;

private:
    std::atomic<oru::ResultCode> m_result{oru::codes::operation_timeout};
    platform::manual_reset_event m_stopped;
};

} // namespace licensing_init
