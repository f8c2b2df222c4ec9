/*
 * Runs queued work on threads started on demand. QueueWork, Run and Shutdown share the queue, the
 * counts and the stop flag under one mutex; work functions and the final joins run outside it. A
 * thread that ends after idling leaves its id in m_finished, and a later QueueWork joins it. Once
 * Shutdown has set the stop flag, new work is refused.
 */
#include "thread_pool.h"

#include "base_service_factories.h"
#include "class_factory.h"

#include <chrono>

namespace tl_service {

namespace {
// The pool whose thread this is, for the threads of a pool.
thread_local const ThreadPool* current_pool = nullptr;
} // namespace

ThreadPool::~ThreadPool() {
    Shutdown();
}

std::uint32_t ThreadPool::MaxThreads() const {
    // A limit of 0 is read as 1, since with no thread allowed the queue would never be run.
    return m_params.word2 == 0 ? 1 : m_params.word2;
}

oru::ResultCode ThreadPool::Initialize(const oru::ThreadPoolParams* params, std::uint32_t) {
    return Construct(params);
}

oru::ResultCode ThreadPool::Construct(const oru::ThreadPoolParams* params) {
    if (!params)
        return oru::codes::invalid_argument;
    std::lock_guard<std::mutex> lock(m_lock);
    // Run reads the parameters under this lock at each wait, so new values reach running threads
    // at their next one.
    m_params = *params;
    return oru::codes::no_error;
}

oru::ResultCode ThreadPool::QueueWork(oru::ThreadPoolWorkFunction function, void* context) {
    if (!function)
        return oru::codes::invalid_argument;
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_stopping)
            return oru::codes::invalid_state;
        JoinFinished();
        // A thread is started before the item is queued, so that a failure to start one leaves no
        // item behind that no thread would run.
        if (m_idle < m_queue.size() + 1 && m_running < MaxThreads()) {
            // The new thread blocks on m_lock in Run until this call lets go, so it finds the item
            // already queued.
            m_threads.emplace_back([this] { Run(); });
            ++m_running;
        }
        m_queue.push_back({function, context});
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    m_wake.notify_one();
    return oru::codes::no_error;
}

void ThreadPool::Run() {
    current_pool = this;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        // The queue is looked at before the stop flag, so work queued before Shutdown is still
        // run.
        if (!m_queue.empty()) {
            const Work work = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            // Run without the lock, so a work item may itself queue more work.
            work.function(work.context);
            lock.lock();
            continue;
        }
        if (m_stopping)
            break;
        ++m_idle;
        const auto idle_time = std::chrono::milliseconds(m_params.word8);
        const bool woken =
            m_wake.wait_for(lock, idle_time, [this] { return m_stopping || !m_queue.empty(); });
        --m_idle;
        // Only a wait that timed out can end a thread here. With word1 at 2 and three running, one
        // leaves; the next sees 2 > 2 as false and waits again.
        if (!woken && m_running > m_params.word1)
            break;
    }
    --m_running;
    // The lock is held from the wait to here, so QueueWork never counts a leaving thread as idle.
    m_finished.push_back(std::this_thread::get_id());
}

void ThreadPool::JoinFinished() {
    for (const std::thread::id id : m_finished) {
        for (auto it = m_threads.begin(); it != m_threads.end(); ++it) {
            if (it->get_id() == id) {
                it->join(); // the thread has left Run and only returns
                m_threads.erase(it);
                break;
            }
        }
    }
    m_finished.clear();
}

oru::ResultCode ThreadPool::Shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (current_pool == this) // a pool thread cannot wait for itself
            return oru::codes::invalid_state;
        m_stopping = true;
        // The threads are taken out and joined after the lock is released, because each needs it
        // to finish Run. A second call finds no threads left and succeeds.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (std::thread& thread : threads)
        if (thread.joinable())
            thread.join();
    return oru::codes::no_error;
}

oru::ResultCode MakeThreadPoolFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    return MakeClassFactory<ThreadPool>(locator, out);
}

} // namespace tl_service
