// The progress of a run, written by the run's threads and read by the task's statistics facet (from
// any thread, also from inside the report sink the run calls).
//
// Each stage's progress is the part of its bytes that is done: the sizes its index lists for what it
// publishes, files found up to date counting as done at once, fetched bytes as they arrive, and the
// whole stage once it is over. The facet's 2nd value carries it the way the bridge reads it: for
// stage i of n, 100·i/n (truncated) plus the stage's percent, so that the bridge's weighting of the
// stages rises steadily and reaches 100 when the last stage is over.
//
// Events are delivered after they happened (run_report.h): while one is delivered, the facet answers
// its delivering thread with the progress of the event's moment, which the event carries.
#pragma once

#include "app_core/task_statistics.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace updater_engine {

class RunProgress {
public:
    void BeginRun(std::uint32_t stage_count);
    // Stage i begins, nothing of it known or done.
    void BeginStage(std::uint32_t stage);
    // Bytes the stage publishes (more may be added while it runs), and how many of them are done
    // without fetching (files up to date).
    void AddStageBytes(std::uint64_t bytes);
    void CountDone(std::uint64_t bytes);
    // Files to fetch, bytes fetched, files fetched and checked.
    void AddFilesToFetch(std::uint32_t files);
    void AddBytes(std::uint64_t bytes);
    void FileDone();
    // The stage is over, whatever its outcome.
    void EndStage();
    void EndRun();

    // The facet's values: 2nd the progress (above), 4th the speed in KiB/s, 5th the stage index.
    void Fill(app_core::task_manager::task::ProgressInfo* info) const;

    // The facet's values at one moment.
    struct Moment {
        std::uint32_t files_done = 0, percent = 0, files_total = 0, speed = 0, stage = 0, stage_count = 0;
    };
    Moment Now() const;
    // While it lives, Fill on this thread answers with `moment`.
    class At {
    public:
        At(const RunProgress& progress, const Moment& moment);
        At(const At&) = delete;
        At& operator=(const At&) = delete;
        ~At();

    private:
        friend class RunProgress;
        const RunProgress* m_progress;
        Moment m_moment;
        const At* m_outer;
    };

private:
    static void Add(std::atomic<std::uint64_t>& to, std::uint64_t bytes); // saturating

    std::atomic<std::uint32_t> m_stage{0};
    std::atomic<std::uint32_t> m_stage_count{0};
    std::atomic<std::uint64_t> m_stage_total{0};
    std::atomic<std::uint64_t> m_stage_done{0};
    std::atomic<bool> m_stage_over{false};
    std::atomic<std::uint32_t> m_files_done{0};
    std::atomic<std::uint32_t> m_files_total{0};
    std::atomic<std::uint64_t> m_run_bytes{0};
    std::atomic<std::int64_t> m_started_ns{0};
};

} // namespace updater_engine
