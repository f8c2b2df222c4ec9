// oru::anyptr_t: shared copies count the owner, Reset ends the value through its descriptor.
#include "rtl/anyptr.h"

#include "updater/update_info.h"

#include "fakes.h"

#include <gtest/gtest.h>

namespace {

TEST(AnyPtr, CopiesShareTheValueAndCountTheOwner) {
    oru_test::CountingAllocator allocator;
    updater::FileInfo file;
    file.filename = u"a file name longer than in place";
    file.status = 4;
    oru::anyptr_t held = oru::anyptr_t::MakeCopy(&file, &updater::file_info_meta_info, &allocator);
    // One reference is the test's own and the other belongs to the holder.
    EXPECT_EQ(allocator.refs, 2);
    ASSERT_FALSE(held.empty());
    EXPECT_TRUE(*static_cast<updater::FileInfo*>(held.get()) == file);
    {
        oru::anyptr_t copy(held);
        EXPECT_EQ(copy.get(), held.get());
        EXPECT_EQ(copy.meta(), &updater::file_info_meta_info);
        // The copy adds a third reference, and its end takes it back.
        EXPECT_EQ(allocator.refs, 3);
    }
    EXPECT_EQ(allocator.refs, 2);
    // Still a single block: the copy shared the value and allocated nothing from this allocator.
    EXPECT_EQ(allocator.live_blocks(), 1);
    held.Reset();
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(allocator.refs, 1);
    EXPECT_EQ(allocator.live_blocks(), 0);
}

TEST(AnyPtr, EmptyHoldersAndFailedCopies) {
    oru::anyptr_t empty;
    oru::anyptr_t copy(empty);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.owner(), nullptr);
    // Resetting a holder without value, descriptor or owner is allowed.
    copy.Reset();

    oru_test::CountingAllocator allocator;
    // Makes the allocation fail inside MakeCopy. The count of 1 afterwards shows that the failed
    // copy keeps no reference to the allocator.
    allocator.fail = true;
    updater::FileInfo file;
    EXPECT_THROW(oru::anyptr_t::MakeCopy(&file, &updater::file_info_meta_info, &allocator), std::bad_alloc);
    EXPECT_EQ(allocator.refs, 1);
}

} // namespace
