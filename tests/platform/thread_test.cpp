/*
 * Checks that current_thread_id gives the kernel's thread number, which in a Linux process's main
 * thread equals the process id.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

TEST(PlatformThread, IdIsTheKernelThreadId) {
    EXPECT_EQ(platform::current_thread_id(), static_cast<std::uint32_t>(getpid())); // the main thread
    std::uint32_t other = 0;
    std::thread([&] { other = platform::current_thread_id(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, platform::current_thread_id());
}

} // namespace
