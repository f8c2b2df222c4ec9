// The progress of a run, written by the run's threads and read by the task's statistics facet (from
// any thread, also from inside the report sink the run calls).
#pragma once

#include "app_core/task_statistics.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace updater_engine {

class RunProgress {
public:
    void BeginRun(std::uint32_t stage_count);
    // Stage i begins; `bytes` is what it will fetch (0 until known).
    void BeginStage(std::uint32_t stage);
    void SetStageWork(std::uint64_t bytes, std::uint32_t files);
    void AddBytes(std::uint64_t bytes);
    void FileDone();
    void EndRun();

    // The facet's values: 2nd the run's percent (stage i of n spans 100*i/n to 100*(i+1)/n), 4th
    // the speed in KiB/s, 5th the stage index.
    void Fill(app_core::task_manager::task::ProgressInfo* info) const;

private:
    std::atomic<std::uint32_t> m_stage{0};
    std::atomic<std::uint32_t> m_stage_count{0};
    std::atomic<std::uint64_t> m_stage_total{0};
    std::atomic<std::uint64_t> m_stage_done{0};
    std::atomic<std::uint32_t> m_files_done{0};
    std::atomic<std::uint32_t> m_files_total{0};
    std::atomic<std::uint64_t> m_run_bytes{0};
    std::atomic<bool> m_ended{false};
    std::atomic<std::int64_t> m_started_ns{0};
};

} // namespace updater_engine
