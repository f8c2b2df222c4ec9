// The thread pool and the thread manager of tl_service, built by the locator with the constructor
// callers and settings of the framework's standard set-up.
#include "base_services_fixture.h"

#include "rtl/shutdown.h"
#include "services/thread_manager_construct.h"
#include "services/thread_pool.h"
#include "util/constructor_caller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Shared by the work items of one test, so it must outlive them. The lock guards threads, while
// done is atomic and needs none. The tests read threads without the lock, which is sound only
// after a shutdown has waited for the workers.
struct Counter {
    std::atomic<int> done{0};
    std::mutex lock;
    std::set<std::thread::id> threads;
};

// The pause of a millisecond makes items overlap, so that a pool has reason to use several
// threads. The id is recorded before done goes up, so an item that has been counted has also left
// its thread id.
void Count(void* context) {
    auto* counter = static_cast<Counter*>(context);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard<std::mutex> lock(counter->lock);
        counter->threads.insert(std::this_thread::get_id());
    }
    ++counter->done;
}

// Registers an object that carries the settings and constructs the class with the given key. It
// has to run before the first lookup of that class, because the locator uses the caller when it
// builds the object. The local reference is dropped once the locator has been given the caller.
template <class IConstruct, class Settings>
void GiveCaller(oru::IServiceLocator* locator, std::uint32_t key, const Settings& settings) {
    auto* caller = oru::Object<oru_helpers::ConstuctorCaller<IConstruct, Settings>>::New(nullptr);
    ASSERT_EQ(caller->SetSettings(settings), 0);
    EXPECT_EQ(oru_helpers::AddClassConstructor(locator, key, caller), 0);
    caller->Release();
}

class ThreadPoolTest : public tl_service_test::BaseServices {
protected:
    void SetUp() override {
        Register(0x1b494082, {0x0bad44eb}, "services.ThreadPool");
        // The second setting is the largest number of threads, the 8 that the first test checks
        // against.
        GiveCaller<oru::IThreadPool1Construct>(Locator(), 0x1b494082,
                                               oru::ThreadPoolParams{0, 8, 0, false, 0, 0, 0x1000000, 100});
    }
};

// Shutdown returns only after the queue is empty, so all 200 items are counted without any further
// waiting. Afterwards new work is refused with invalid_state, and a second Shutdown still answers
// 0.
TEST_F(ThreadPoolTest, RunsEveryQueuedItemOnAtMostTheLargestNumberOfThreads) {
    auto pool = Get<oru::IThreadPool>();
    Counter counter;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(pool->QueueWork(&Count, &counter), 0);
    ASSERT_EQ(pool->Shutdown(), 0);
    EXPECT_EQ(counter.done.load(), 200);
    EXPECT_GE(counter.threads.size(), 1u);
    EXPECT_LE(counter.threads.size(), 8u);
    EXPECT_EQ(pool->QueueWork(&Count, &counter), oru::codes::invalid_state);
    EXPECT_EQ(pool->Shutdown(), 0);
}

// The inner block gives up the test's reference to the pool, so the locator's own shutdown has to
// find the pool and wait for the 20 items.
TEST_F(ThreadPoolTest, TheLocatorsShutdownLetsQueuedWorkFinish) {
    Counter counter;
    {
        auto pool = Get<oru::IThreadPool>();
        // Initialize replaces the limit of 8 from the set-up with 1, which the single thread id at
        // the end confirms.
        const oru::ThreadPoolParams one_thread{0, 1, 0, false, 0, 0, 0x1000000, 100};
        ASSERT_EQ(pool->Initialize(&one_thread, 0), 0);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(pool->QueueWork(&Count, &counter), 0);
    }
    oru::objptr_t<oru::IShutdown> shutdown;
    ASSERT_EQ(oru::QueryInterface(Locator(), shutdown), 0);
    EXPECT_EQ(shutdown->Shutdown(), 0);
    EXPECT_EQ(counter.done.load(), 20);
    EXPECT_EQ(counter.threads.size(), 1u);
}

struct SelfStop {
    oru::IThreadPool* pool;
    std::promise<oru::ResultCode> answer;
};

// Runs on a pool thread. A Shutdown that waited for all work from here would wait for the very
// item that called it, so the pool has to refuse. The promise carries the answer to the test's
// thread.
void StopFromInside(void* context) {
    auto* stop = static_cast<SelfStop*>(context);
    stop->answer.set_value(stop->pool->Shutdown());
}

TEST_F(ThreadPoolTest, AWorkItemCannotShutItsPoolDown) {
    auto pool = Get<oru::IThreadPool>();
    SelfStop stop{pool.get(), {}};
    std::future<oru::ResultCode> answer = stop.answer.get_future();
    ASSERT_EQ(pool->QueueWork(&StopFromInside, &stop), 0);
    // Blocks until the item has run. Should Shutdown wait for itself, the test would hang here and
    // not fail.
    EXPECT_EQ(answer.get(), oru::codes::invalid_state);
    // The pool still takes work.
    Counter counter;
    EXPECT_EQ(pool->QueueWork(&Count, &counter), 0);
    ASSERT_EQ(pool->Shutdown(), 0);
    EXPECT_EQ(counter.done.load(), 1);
}

TEST_F(ThreadPoolTest, RefusesMissingArguments) {
    auto pool = Get<oru::IThreadPool>();
    EXPECT_EQ(pool->Initialize(nullptr, 0), oru::codes::invalid_argument);
    EXPECT_EQ(pool->QueueWork(nullptr, nullptr), oru::codes::invalid_argument);
}

TEST_F(ThreadPoolTest, TheThreadManagerIsBuiltWithItsSettingsOnce) {
    Register(0x88130f32, {0x7e948c48, 0xfe5341d4, 0x58fa01bf}, "oru.threadpool.ThreadManager");
    GiveCaller<oru::IThreadManagerConstruct>(Locator(), 0x88130f32,
                                             oru::ThreadManagerSettings{10000000, 60000});
    // The three interfaces are answered; the system calls none of their operations.
    for (std::uint32_t iid : {0x7e948c48u, 0xfe5341d4u, 0x58fa01bfu}) {
        SCOPED_TRACE(iid);
        void* raw = nullptr;
        ASSERT_EQ(Locator()->GetInterface(iid, 0, &raw), 0);
        // Each successful GetInterface hands out a reference, so each round of the loop has to
        // give one back.
        static_cast<oru::IObject*>(raw)->Release();
    }
    void* raw = nullptr;
    ASSERT_EQ(Locator()->GetInterface(0x7e948c48, 0, &raw), 0);
    auto manager = oru::objptr_t<oru::IObject>::Attach(static_cast<oru::IObject*>(raw));
    oru::objptr_t<oru::IThreadManagerConstruct> construct;
    ASSERT_EQ(oru::QueryInterface(manager.get(), construct), 0);
    // The values differ from those registered above, yet Construct answers already_done. The
    // locator had thus constructed the manager before handing it out, and later settings are not
    // taken.
    const oru::ThreadManagerSettings again{1, 2};
    EXPECT_EQ(construct->Construct(&again), oru::codes::already_done);
}

} // namespace
