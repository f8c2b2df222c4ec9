#include "system/sync/lock_traits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits (bounded) until the condition holds.
template <class F>
bool Eventually(F condition) {
    for (int i = 0; i < 2000 && !condition(); ++i)
        std::this_thread::sleep_for(1ms);
    return condition();
}

TEST(ReaderWriterLock, ReadersShareAndWritersExclude) {
    oru::detail::ReaderWriterLock lock;
    lock.LockShared();
    lock.LockShared(); // a second reader gets in at once
    std::atomic<bool> writer_in{false};
    std::thread writer([&] {
        oru::detail::ExclusiveLock hold(lock);
        writer_in = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(writer_in.load());
    lock.Unlock();
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(writer_in.load());
    lock.Unlock();
    writer.join();
    EXPECT_TRUE(writer_in.load());
}

TEST(ReaderWriterLock, AWaitingWriterGoesBeforeNewReadersThenAllReadersAtOnce) {
    oru::detail::ReaderWriterLock lock;
    lock.LockShared();
    std::atomic<int> order{0};
    std::atomic<int> writer_at{-1};
    std::atomic<bool> writer_started{false};
    std::thread writer([&] {
        writer_started = true;
        lock.LockExclusive();
        writer_at = order++;
        std::this_thread::sleep_for(20ms);
        lock.Unlock();
    });
    ASSERT_TRUE(Eventually([&] { return writer_started.load(); }));
    std::this_thread::sleep_for(20ms); // the writer now waits for the first reader
    std::atomic<int> readers_in{0};
    std::atomic<int> readers_together{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            oru::detail::SharedLock hold(lock); // waits: a writer is waiting
            order++;
            ++readers_in;
            // Every waiting reader was let in at once, so all three hold the lock together.
            if (Eventually([&] { return readers_in.load() == 3; }))
                ++readers_together;
        });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(readers_in.load(), 0);
    lock.Unlock();
    writer.join();
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(writer_at.load(), 0);
    EXPECT_EQ(readers_together.load(), 3);
}

} // namespace
