// The base services' thread pool ("services.ThreadPool", class 0x1b494082): runs work items of
// component modules on a bounded set of threads.
//
// oru::ThreadPoolParams (services/thread_pool_construct.h) as this pool reads it: word2 is the largest
// number of threads (0 counts as 1), word1 the number of idle threads that are kept, word8 the
// milliseconds an idle thread above that number waits for work before it ends; the other positions
// are kept and not used. A new pool runs with {0, 8, 0, false, 0, 0, 0x1000000, 100}.
#pragma once

#include "rtl/object.h"
#include "services/thread_pool_construct.h"

#include <cstdint>

namespace oru {

// A work item: `function(context)` runs once on a pool thread.
using ThreadPoolWorkFunction = void (*)(void* context);

struct IThreadPool : IObject {
    static constexpr iid_t IID = 0x0bad44eb;

    // Takes the pool's parameters; `reserved` is 0. A null record gives 0x80000046.
    virtual ResultCode Initialize(const ThreadPoolParams* params, std::uint32_t reserved) = 0;
    // Queues a work item; 0x8000006A "Invalid state" once the pool is shut down, 0x80000046 for a
    // null function.
    virtual ResultCode QueueWork(ThreadPoolWorkFunction function, void* context) = 0;
    // Runs the queued items to their end, stops every thread and refuses further work. The last
    // release of the pool does the same. From a work item of the pool, Shutdown answers 0x8000006A and
    // does nothing; the pool must not be released last from one of its own work items.
    virtual ResultCode Shutdown() = 0;

protected:
    ~IThreadPool() = default;
};

} // namespace oru
