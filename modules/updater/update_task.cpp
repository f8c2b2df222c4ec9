#include "update_task.h"

#include "folder_variables.h"
#include "locked_copy.h"
#include "run_progress.h"
#include "run_report.h"
#include "struct_descriptions.h"
#include "update_run.h"
#include "updater_ids.h"

#include "rtl/exception_to_result.h"

namespace updater_engine {

using app_core::task_manager::task::ITaskStopEvents;
using app_core::task_manager::task::TaskStopRecord;

// One run: its thread and everything the thread uses, so that the thread depends on nothing of the
// task object.
struct UpdateTask::RunState {
    std::thread thread;
    std::mutex join_lock;
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false}; // set once the stop report has returned
    // Who ends the run: its own report or a Stop. Whichever takes it first wins, so a Stop that comes
    // while the run is already reporting its end is refused and the bridge never sees two ends.
    enum class End { open, reported, stopped };
    std::atomic<End> end{End::open};

    bool Take(End by) {
        End expected = End::open;
        return end.compare_exchange_strong(expected, by);
    }
    RunProgress progress;
    RunInput input;
    oru::objptr_t<ITaskStopEvents> sink;
    oru::objptr_t<oru::IServiceLocator> locator;

    void Body() {
        const RunOutcome outcome = ExecuteRun(locator.get(), input, progress, cancel);
        if (!outcome.cancelled && Take(End::reported)) {
            RunReporter(locator.get()).Publish(outcome.result);
            if (sink) {
                try {
                    TaskStopRecord record;
                    record.result = outcome.result;
                    record.text = FromUtf8(outcome.text);
                    sink->OnStop(&record);
                } catch (...) {
                    // The sink's own failure; the run has ended all the same.
                }
            }
        }
        input = RunInput();
        sink.reset();
        locator.reset();
        finished = true;
    }

    // Cancels and waits; from the run's own thread (a sink that releases the task) it lets the run end
    // by itself.
    void CancelAndWait() {
        cancel = true;
        std::lock_guard<std::mutex> guard(join_lock);
        if (!thread.joinable())
            return;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
};

UpdateTask::UpdateTask(oru::IServiceLocator* locator)
    : m_locator(locator) {
    RegisterStructDescriptions(locator);
}

UpdateTask::~UpdateTask() {
    Stop();
}

oru::ResultCode UpdateTask::Start(std::uint32_t /*value: no meaning to this engine*/,
                                  ITaskStopEvents* stop_events) {
    try {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_run && !m_run->finished.load())
            return oru::codes::invalid_state;
        if (m_run)
            m_run->CancelAndWait(); // only its last steps after the stop report are left

        auto run = std::make_shared<RunState>();
        run->input.task = m_settings;
        oru::objptr_t<IUpdaterState> updater;
        oru::ResultCode rc = oru::GetInterface(m_locator.get(), updater::updater_clsid, updater);
        if (oru::Failed(rc))
            return rc;
        rc = updater->CopyState(&run->input.updater, &run->input.proxy);
        if (oru::Failed(rc))
            return rc;
        run->input.subscribers = updater->Subscribers();
        run->sink = oru::objptr_t<ITaskStopEvents>(stop_events);
        run->locator = m_locator;
        run->thread = std::thread([run] { run->Body(); });
        m_run = std::move(run);
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode UpdateTask::Stop() {
    std::shared_ptr<RunState> run;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        run = m_run;
    }
    if (!run)
        return oru::codes::invalid_state; // no run was started: nothing to stop, no end to report
    const bool stopped = run->Take(RunState::End::stopped);
    run->CancelAndWait();
    // A run that ended by itself (or was stopped before) has nothing left to stop: its end was reported.
    return stopped ? oru::codes::no_error : oru::codes::invalid_state;
}

oru::ResultCode UpdateTask::Construct(const updater::UniversalUpdateSettings* settings) {
    return SetSettings(settings);
}

oru::ResultCode UpdateTask::SetSettings(const updater::UniversalUpdateSettings* settings) {
    return CopyIn(m_lock, settings, &m_settings);
}

oru::ResultCode UpdateTask::GetSettings(updater::UniversalUpdateSettings* settings) {
    return CopyOut(m_lock, m_settings, settings);
}

oru::ResultCode UpdateTask::GetProgressInfo(app_core::task_manager::task::ProgressInfo* info) {
    if (!info)
        return oru::codes::invalid_argument;
    std::shared_ptr<RunState> run;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        run = m_run;
    }
    if (run)
        run->progress.Fill(info);
    else
        *info = {};
    return oru::codes::no_error;
}

} // namespace updater_engine
