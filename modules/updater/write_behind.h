// Writing a file's bytes on a thread of their own, so that the thread that produces and digests them
// never waits for the file system. Bytes are copied into blocks of 1 MiB; at most two full blocks
// wait at a time (the producer waits beyond that). A file that fits one block is written by the
// producer itself when it closes, without a thread. Writeback to the disk is started every 8 MiB, and
// the file is made durable (fdatasync) by whoever writes its last block, before Close returns: other
// files go on being produced and hashed on other threads meanwhile, and nothing waits for the rest of
// the file system.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace updater_engine {

class WriteBehind {
public:
    // Takes over the open descriptor; `expected` is the size the file is likely to have (what the first
    // block reserves).
    explicit WriteBehind(int fd, std::size_t expected = std::size_t(-1));
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;
    ~WriteBehind(); // closes when Close was not called

    // False once a write has failed.
    bool Write(const char* data, std::size_t size);
    // Writes the rest, waits until the file's data is on the disk and closes; false when anything
    // failed.
    bool Close();

private:
    using Block = std::vector<char>;
    void Submit(Block block);
    void Run();
    bool WriteBlock(const Block& block);

    int m_fd;
    Block m_current;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Block> m_queue;
    std::vector<Block> m_spare;
    bool m_closing = false;
    std::atomic<bool> m_failed{false};
    std::uint64_t m_written = 0; // the writer's own count
    std::uint64_t m_flushed = 0;
    std::thread m_writer;
};

} // namespace updater_engine
