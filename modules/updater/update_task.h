// The universal update task (class 0xb69c1344): its settings, Start and Stop, and the statistics
// facet. A run works on a thread of its own; the task object never waits for the bridge.
//
// Start copies the task's and the updater's settings (and the proxy record and subscribers), answers
// 0 and runs; 0x8000006a while a run is under way (until its stop report has returned). At the end
// the run publishes its result through the result sink, then reports it to the stop sink, in this
// order. Stop, and the task's destruction, cancel the run, wait for it and clear its staging; a
// stopped run reports nothing. Stop answers 0x8000006a when there is no run to stop: none was started,
// or the last one has ended (it has reported its end) or was stopped already.
#pragma once

#include "app_core/task.h"
#include "app_core/task_statistics.h"
#include "updater/universal_update_settings.h"

#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace updater_engine {

class UpdateTask : public app_core::task_manager::task::ITask,
                   public updater::IUniversalUpdateSettings,
                   public updater::IUniversalUpdateAITaskConstruct,
                   public app_core::task_manager::task::ITaskStatistics {
public:
    using interfaces =
        oru::interface_list<app_core::task_manager::task::ITask, updater::IUniversalUpdateSettings,
                            updater::IUniversalUpdateAITaskConstruct,
                            app_core::task_manager::task::ITaskStatistics>;

    explicit UpdateTask(oru::IServiceLocator* locator);

    oru::ResultCode Start(std::uint32_t value,
                          app_core::task_manager::task::ITaskStopEvents* stop_events) override;
    oru::ResultCode Stop() override;
    oru::ResultCode Construct(const updater::UniversalUpdateSettings* settings) override;
    oru::ResultCode SetSettings(const updater::UniversalUpdateSettings* settings) override;
    oru::ResultCode GetSettings(updater::UniversalUpdateSettings* settings) override;
    oru::ResultCode GetProgressInfo(app_core::task_manager::task::ProgressInfo* info) override;

protected:
    ~UpdateTask();

private:
    struct RunState;

    oru::objptr_t<oru::IServiceLocator> m_locator;
    std::mutex m_lock;
    updater::UniversalUpdateSettings m_settings;
    std::shared_ptr<RunState> m_run; // the last run started
};

} // namespace updater_engine
