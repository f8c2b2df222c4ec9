/*
 * Passes a file's bytes from a producer through a bounded queue to a writer thread, which starts
 * with the first full block. Write fills m_current, Submit queues it, and Run writes it and hands
 * the buffer back through m_spare. m_lock guards the queue, the spares and m_closing, while
 * m_current belongs to the producer, so Write and Close must not run at the same time.
 */
#include "write_behind.h"

#include "platform/errors.h"
#include "platform/file.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace updater_engine {

namespace {

constexpr std::size_t block_size = 1 << 20;
// Bounds memory too: at most five blocks exist, two waiting, one being written, the full one and
// its replacement.
constexpr std::size_t max_waiting = 2;
constexpr std::uint64_t writeback_step = 8u << 20;

} // namespace

WriteBehind::WriteBehind(int fd, std::size_t expected)
    : m_fd(fd) {
    m_current.reserve(std::min(expected, block_size));
}

WriteBehind::~WriteBehind() {
    if (m_fd >= 0)
        Close();
}

bool WriteBehind::Write(const char* data, std::size_t size) {
    while (size > 0 && !m_failed.load(std::memory_order_relaxed)) {
        // Never 0, because a full block is submitted at once. 2.5 MiB in one call takes three
        // rounds: two blocks are submitted and half a block stays for Close.
        const std::size_t n = std::min(size, block_size - m_current.size());
        m_current.insert(m_current.end(), data, data + n);
        data += n;
        size -= n;
        if (m_current.size() == block_size) {
            Block next;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (!m_spare.empty()) {
                    next = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            next.clear();
            next.reserve(block_size);
            Submit(std::exchange(m_current, std::move(next)));
        }
    }
    return !m_failed.load();
}

void WriteBehind::Submit(Block block) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return m_queue.size() < max_waiting; });
    m_queue.push_back(std::move(block));
    if (!m_writer.joinable())
        m_writer = std::thread([this] { Run(); });
    m_changed.notify_all();
}

void WriteBehind::Run() {
    for (;;) {
        Block block;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_changed.wait(guard, [&] { return !m_queue.empty() || m_closing; });
            // Closing counts only once the queue is empty, so blocks queued before it are still
            // handled.
            if (m_queue.empty()) {
                guard.unlock();
                if (!m_failed.load() && ::fdatasync(m_fd) != 0) // after the last block
                    m_failed = true;
                return;
            }
            block = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // After a failure blocks are still taken but not written; otherwise a producer waiting in
        // Submit would never wake.
        if (!m_failed.load() && !WriteBlock(block))
            m_failed = true;
        std::lock_guard<std::mutex> guard(m_lock);
        m_spare.push_back(std::move(block));
        m_changed.notify_all();
    }
}

bool WriteBehind::WriteBlock(const Block& block) {
    const auto size = static_cast<std::uint32_t>(block.size()); // at most block_size
    std::uint32_t done = 0;
    if (platform::file_write(m_fd, block.data(), size, done) != platform::error_success || done != size)
        return false;
    m_written += block.size();
    // With 1 MiB blocks the eighth brings the difference to 8 MiB. This only starts writeback; the
    // final fdatasync decides whether the data is durable.
    if (m_written - m_flushed >= writeback_step) {
        ::sync_file_range(m_fd, static_cast<off_t>(m_flushed), static_cast<off_t>(m_written - m_flushed),
                          SYNC_FILE_RANGE_WRITE);
        m_flushed = m_written;
    }
    return true;
}

bool WriteBehind::Close() {
    if (m_fd < 0)
        return false;
    if (m_writer.joinable()) {
        if (!m_current.empty())
            Submit(std::move(m_current));
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_closing = true;
            m_changed.notify_all();
        }
        // The writer uses the descriptor until it returns, so the join must precede the close.
        m_writer.join();
    } else if (!m_failed.load() &&
               ((!m_current.empty() && !WriteBlock(m_current)) || ::fdatasync(m_fd) != 0)) {
        m_failed = true;
    }
    m_current = Block();
    const bool closed = ::close(m_fd) == 0;
    // Makes a second Close return false and keeps the destructor from closing again.
    m_fd = -1;
    return closed && !m_failed.load();
}

} // namespace updater_engine
