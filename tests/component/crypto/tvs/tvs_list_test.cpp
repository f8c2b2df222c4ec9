/*
 * Exercises the list through a release callback that sums the values it is given, so each total
 * shows what was released.
 */
#include "tvs/tvs_list.h"

#include "tvs_test_support.h"

namespace {

int released = 0;
void Release(void* element) {
    released += *static_cast<int*>(element);
}

std::vector<int> Elements(const TvsList* list) {
    std::vector<int> out;
    for (const TvsListNode* n = TvsListFirst(list); n != TvsListEnd(list); n = n->next)
        out.push_back(*static_cast<int*>(n->element));
    return out;
}

TEST(TvsList, AppendsMovesClearsAndReleases) {
    int values[] = {1, 2, 4, 8};
    TvsList* a = nullptr;
    TvsList* b = nullptr;
    ASSERT_EQ(TvsListCreate(&a, Release), 0);
    ASSERT_EQ(TvsListCreate(&b, Release), 0);
    EXPECT_EQ(TvsListCreate(nullptr, nullptr), tvsErrInvalidArgument);
    ASSERT_EQ(TvsListAppend(a, &values[0]), 0);
    ASSERT_EQ(TvsListAppend(a, &values[1]), 0);
    ASSERT_EQ(TvsListAppend(b, &values[2]), 0);
    ASSERT_EQ(TvsListAppend(b, &values[3]), 0);
    // The elements of b go after those of a, in order, and b is left empty but usable.
    TvsListMoveAll(a, b);
    EXPECT_EQ(Elements(a), (std::vector<int>{1, 2, 4, 8}));
    EXPECT_EQ(a->count, 4u);
    EXPECT_EQ(b->count, 0u);
    EXPECT_TRUE(Elements(b).empty());
    released = 0;
    TvsListClear(a);
    EXPECT_EQ(released, 15);
    EXPECT_EQ(a->count, 0u);
    ASSERT_EQ(TvsListAppend(a, &values[3]), 0);
    TvsListFree(a);
    TvsListFree(b);
    // The Clear gave 1 + 2 + 4 + 8 = 15; freeing a releases the 8 appended since, making 23, and
    // the empty b adds nothing.
    EXPECT_EQ(released, 23);
}

} // namespace
