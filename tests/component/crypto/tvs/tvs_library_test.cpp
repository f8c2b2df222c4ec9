/*
 * Checks that the library's initialization count gates hasher creation, cannot drop below zero,
 * and stays balanced when eight threads initialise, hash and uninitialise concurrently.
 */
#include "tvs/tvs_library.h"

#include "tvs/tvs_hasher.h"
#include "tvs_test_support.h"

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(TvsLibrary, TheCountGatesTheCoreAndNeverGoesBelowZero) {
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
    EXPECT_FALSE(TvsLibraryInitialized());
    TvsUninitializeLibrary();
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
    TvsHasher* h = nullptr;
    EXPECT_EQ(TvsCreateHasher(tvsGost3411_2012_256, &h), tvsErrNotInitialized);
    ASSERT_EQ(TvsInitializeLibrary(), 0);
    EXPECT_EQ(TvsLibraryInitializationCount(), 1);
    ASSERT_EQ(TvsCreateHasher(tvsGost3411_2012_256, &h), 0);
    EXPECT_EQ(TvsFreeHasher(h), 0);
    TvsUninitializeLibrary();
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // it runs with the count back at zero.
    EXPECT_EQ(std::string(TvsGostLibraryVersion()).rfind("libgcrypt 1.", 0), 0u) << TvsGostLibraryVersion();
}

TEST(TvsLibrary, ThreadsInitialiseAndHashAtOnce) {
    // The primitives are set up once whichever thread comes first.
    std::vector<std::thread> threads;
    // Ints rather than bools: std::vector<bool> packs elements into shared words, so threads
    // writing neighbouring entries would race. A thread that fails to initialise leaves its 0.
    std::vector<int> ok(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&ok, t] {
            if (TvsInitializeLibrary() != 0)
                return;
            TvsHasher* h = nullptr;
            std::uint8_t out[32];
            ok[t] = TvsCreateHasher(tvsGost3411_2012_256, &h) == 0 && TvsUpdateHasher(h, out, 0) == 0 &&
                    TvsFinalizeHasher(h, out, 32) == 0 && TvsFreeHasher(h) == 0;
            TvsUninitializeLibrary();
        });
    }
    for (auto& t : threads)
        t.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_TRUE(ok[t]) << t;
    EXPECT_EQ(TvsLibraryInitializationCount(), 0);
}

} // namespace
