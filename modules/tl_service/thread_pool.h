// The thread pool of tl_service ("services.ThreadPool", class 0x1b494082): oru::IThreadPool over
// standard threads, built with oru::IThreadPool1Construct. Threads start when work waits and no
// thread is idle, up to the largest number; idle threads above the kept number end after the idle
// time. Shutdown (and the last release) lets the queued work run to its end and joins every thread;
// called from a work item of the pool, Shutdown answers 0x8000006A "Invalid state" and does nothing.
#pragma once

#include "rtl/object_impl.h"
#include "services/thread_pool.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tl_service {

class ThreadPool : public oru::IThreadPool, public oru::IThreadPool1Construct {
public:
    using interfaces = oru::interface_list<oru::IThreadPool, oru::IThreadPool1Construct>;

    ThreadPool() = default;

    oru::ResultCode Initialize(const oru::ThreadPoolParams* params, std::uint32_t reserved) override;
    oru::ResultCode QueueWork(oru::ThreadPoolWorkFunction function, void* context) override;
    oru::ResultCode Shutdown() override;
    oru::ResultCode Construct(const oru::ThreadPoolParams* params) override;

protected:
    ~ThreadPool();

private:
    struct Work {
        oru::ThreadPoolWorkFunction function;
        void* context;
    };

    void Run();
    // Joins the threads that left Run after their idle time (under the lock).
    void JoinFinished();
    std::uint32_t MaxThreads() const;

    std::mutex m_lock;
    std::condition_variable m_wake;
    oru::ThreadPoolParams m_params{0, 8, 0, false, 0, 0, 0x1000000, 100};
    std::deque<Work> m_queue;
    std::vector<std::thread> m_threads;
    std::vector<std::thread::id> m_finished;
    std::size_t m_running = 0; // threads inside Run
    std::size_t m_idle = 0;    // of those, waiting for work
    bool m_stopping = false;
};

} // namespace tl_service
