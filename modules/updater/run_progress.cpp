#include "run_progress.h"

#include <algorithm>

namespace updater_engine {

namespace {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void RunProgress::BeginRun(std::uint32_t stage_count) {
    m_stage = 0;
    m_stage_count = stage_count;
    m_stage_total = 0;
    m_stage_done = 0;
    m_files_done = 0;
    m_files_total = 0;
    m_run_bytes = 0;
    m_ended = false;
    m_started_ns = NowNs();
}

void RunProgress::BeginStage(std::uint32_t stage) {
    m_stage_total = 0;
    m_stage_done = 0;
    m_stage = stage;
}

void RunProgress::SetStageWork(std::uint64_t bytes, std::uint32_t files) {
    m_stage_done = 0;
    m_stage_total = bytes;
    m_files_total += files;
}

void RunProgress::AddBytes(std::uint64_t bytes) {
    m_stage_done += bytes;
    m_run_bytes += bytes;
}

void RunProgress::FileDone() {
    ++m_files_done;
}

void RunProgress::EndRun() {
    m_ended = true;
}

void RunProgress::Fill(app_core::task_manager::task::ProgressInfo* info) const {
    const std::uint64_t n = std::max<std::uint32_t>(m_stage_count.load(), 1);
    const std::uint64_t i = std::min<std::uint64_t>(m_stage.load(), n - 1);
    const std::uint64_t total = m_stage_total.load();
    const std::uint64_t done = std::min(m_stage_done.load(), total);
    std::uint64_t percent;
    if (m_ended.load())
        percent = 100;
    else if (total == 0)
        percent = 100 * i / n;
    else
        percent = (100 * i + 100 * done / total) / n;
    const std::int64_t elapsed_ns = std::max<std::int64_t>(NowNs() - m_started_ns.load(), 1);
    const double kib_per_s = static_cast<double>(m_run_bytes.load()) / 1024.0 * 1e9 / elapsed_ns;

    info->files_done = m_files_done.load();
    info->percent = static_cast<std::uint32_t>(percent);
    info->files_total = m_files_total.load();
    info->speed = static_cast<std::uint32_t>(std::min(kib_per_s, 4294967295.0));
    info->stage = static_cast<std::uint32_t>(m_stage.load());
    info->stage_count = m_stage_count.load();
}

} // namespace updater_engine
