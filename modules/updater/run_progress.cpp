/*
 * Keeps the run's counters as separate atomics that its threads add to without a lock, and works
 * out percent and speed only when Now is asked. Fill answers from Now, unless an At on the same
 * thread pins the moment of an event being delivered.
 */
#include "run_progress.h"

#include <algorithm>
#include <limits>

namespace updater_engine {

namespace {

// The innermost living At of this thread; each At remembers the one it covers.
thread_local const RunProgress::At* delivering = nullptr;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void RunProgress::Add(std::atomic<std::uint64_t>& to, std::uint64_t bytes) {
    std::uint64_t current = to.load();
    std::uint64_t next;
    // A failed exchange reloads `current`, so the sum and its limit are worked out anew from what
    // another thread stored.
    do
        next = current > std::numeric_limits<std::uint64_t>::max() - bytes
                   ? std::numeric_limits<std::uint64_t>::max()
                   : current + bytes;
    while (!to.compare_exchange_weak(current, next));
}

void RunProgress::BeginRun(std::uint32_t stage_count) {
    m_stage_count = stage_count;
    BeginStage(0);
    m_files_done = 0;
    m_files_total = 0;
    m_run_bytes = 0;
    m_started_ns = NowNs();
}

void RunProgress::BeginStage(std::uint32_t stage) {
    m_stage_over = false;
    m_stage_total = 0;
    m_stage_done = 0;
    // Stored last, while Now loads it first: a reader that sees the new stage does not pair it
    // with the old one's bytes.
    m_stage = stage;
}

void RunProgress::AddStageBytes(std::uint64_t bytes) {
    Add(m_stage_total, bytes);
}

void RunProgress::CountDone(std::uint64_t bytes) {
    Add(m_stage_done, bytes);
}

void RunProgress::AddFilesToFetch(std::uint32_t files) {
    m_files_total += files;
}

void RunProgress::AddBytes(std::uint64_t bytes) {
    Add(m_stage_done, bytes);
    Add(m_run_bytes, bytes);
}

void RunProgress::FileDone() {
    ++m_files_done;
}

void RunProgress::EndStage() {
    m_stage_over = true;
}

void RunProgress::EndRun() {
    // Without stages, subtracting 1 would wrap round.
    if (m_stage_count > 0)
        m_stage = m_stage_count - 1;
    m_stage_over = true;
}

RunProgress::At::At(const RunProgress& progress, const Moment& moment)
    : m_progress(&progress)
    , m_moment(moment)
    , m_outer(delivering) {
    // Ats must end in the reverse order on the thread that made them, or the chain breaks.
    delivering = this;
}

RunProgress::At::~At() {
    delivering = m_outer;
}

void RunProgress::Fill(app_core::task_manager::task::ProgressInfo* info) const {
    const Moment moment = delivering && delivering->m_progress == this ? delivering->m_moment : Now();
    info->files_done = moment.files_done;
    info->percent = moment.percent;
    info->files_total = moment.files_total;
    info->speed = moment.speed;
    info->stage = moment.stage;
    info->stage_count = moment.stage_count;
}

RunProgress::Moment RunProgress::Now() const {
    // At least 1, as it is a divisor below.
    const std::uint32_t n = std::max<std::uint32_t>(m_stage_count.load(), 1);
    const std::uint32_t i = std::min<std::uint32_t>(m_stage.load(), n - 1);
    const std::uint64_t total = m_stage_total.load();
    const std::uint64_t done = std::min(m_stage_done.load(), total);
    std::uint32_t in_stage = 0;
    if (m_stage_over.load())
        in_stage = 100;
    else if (total > 0)
        in_stage = static_cast<std::uint32_t>(static_cast<long double>(done) * 100 / total);
    const std::int64_t elapsed_ns = std::max<std::int64_t>(NowNs() - m_started_ns.load(), 1);
    const double kib_per_s = static_cast<double>(m_run_bytes.load()) / 1024.0 * 1e9 / elapsed_ns;

    Moment moment;
    moment.files_done = m_files_done.load();
    // Halfway through stage 1 of 3 this is 33 + 50 = 83; the end of the last stage gives 66 + 100
    // = 166.
    moment.percent = static_cast<std::uint32_t>(100ull * i / n) + in_stage;
    moment.files_total = m_files_total.load();
    // Capped because converting a double beyond the 32-bit range is undefined.
    moment.speed = static_cast<std::uint32_t>(std::min(kib_per_s, 4294967295.0));
    moment.stage = i;
    moment.stage_count = m_stage_count.load();
    return moment;
}

} // namespace updater_engine
