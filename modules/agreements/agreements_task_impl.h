// The stand-in agreements task (key 0xd02d11a3). Start records the run in the module's record file
// and reports {0, ""} to the stop sink from a thread of the task's own; nothing leaves the machine.
#pragma once

#include "app_core/task.h"

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/string.h"

#include <cstdint>
#include <mutex>
#include <thread>

namespace agreements_module {

class AgreementsTaskImpl : public oru::CompositeServiceStrategyHelper,
                           public app_core::task_manager::task::ITask {
public:
    using interfaces = oru::interface_list<app_core::task_manager::task::ITask>;

    explicit AgreementsTaskImpl(oru::IServiceLocator* locator);
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    // 0 and a run on the task's thread, which records it and then reports {0, ""} to `stop_events`
    // (held until then); 0x8000006a while a run is under way, 0x80000046 without a sink.
    oru::ResultCode Start(std::uint32_t value,
                          app_core::task_manager::task::ITaskStopEvents* stop_events) override;
    // Waits for the run under way, if any; 0.
    oru::ResultCode Stop() override;

protected:
    // Waits for the run under way: its thread uses this object and the module's code.
    ~AgreementsTaskImpl();

private:
    void Run(std::uint32_t value, oru::objptr_t<app_core::task_manager::task::ITaskStopEvents> sink);
    void Record(std::uint32_t value);
    void Join();

    std::mutex m_lock;
    bool m_running = false;
    std::thread m_thread;
};

} // namespace agreements_module
