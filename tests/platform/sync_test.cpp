/*
 * Checks the semaphore's count, its limit and its waking of threads, and that a critical section
 * can be entered again by the thread that holds it.
 */
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(PlatformSync, SemaphoreCountsWithinItsMaximum) {
    platform::semaphore s(0, 3);
    EXPECT_EQ(s.release(2), 0u);
    EXPECT_EQ(s.release(2), 298u); // would pass the maximum: the count stays 2
    EXPECT_EQ(s.release(0), 87u);
    EXPECT_EQ(s.wait(), 0u);
    EXPECT_EQ(s.wait(), 0u);
    // Both units were taken by the waits, so 3 more reach the maximum exactly.
    EXPECT_EQ(s.release(3), 0u);
}

TEST(PlatformSync, SemaphoreReleaseWakesThatManyWaiters) {
    platform::semaphore s(0, 100);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 5; ++i)
        waiters.emplace_back([&] {
            s.wait();
            ++woken;
        });
    // It does not matter whether the threads already wait: units released early stay in the count.
    // Too few would leave a join hanging.
    EXPECT_EQ(s.release(5), 0u);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 5);
}

TEST(PlatformSync, CriticalSectionIsRecursive) {
    platform::critical_section section;
    std::lock_guard<platform::critical_section> outer(section);
    EXPECT_TRUE(section.try_lock());
    section.unlock();
}

} // namespace
