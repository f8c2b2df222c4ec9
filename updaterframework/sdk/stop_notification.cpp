/*
 * Stores the reported result before setting the event, so a waiter woken by this report reads its
 * code.
 */
#include "stop_notification.h"

namespace licensing_init {

oru::ResultCode StopNotification::OnStop(const app_core::task_manager::task::TaskStopRecord* record) {
    if (!record)
        return oru::codes::invalid_argument;
    m_result.store(record->result, std::memory_order_release);
    m_stopped.set();
    return oru::codes::no_error;
}

} // namespace licensing_init
