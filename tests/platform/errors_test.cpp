/*
 * Checks how errno values turn into Win32 error numbers, first through a table for
 * error_from_errno and then through last_error, which picks up the calling thread's errno itself.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct ErrnoCase {
    int err;
    std::uint32_t win32;
};

TEST(PlatformErrors, ErrnoMapsToWin32Numbers) {
    // Several errno values may share one number: EACCES, EPERM and EISDIR all give 5.
    const ErrnoCase cases[] = {
        {0, 0},        {ENOENT, 2},      {ENOTDIR, 3},      {EACCES, 5},  {EPERM, 5},    {EISDIR, 5},
        {EBADF, 6},    {ENOMEM, 8},      {EBUSY, 32},       {EINVAL, 87}, {ENOSPC, 112}, {ENAMETOOLONG, 123},
        {EEXIST, 183}, {ECANCELED, 995}, {ETIMEDOUT, 1460}, {EXDEV, 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::error_from_errno(c.err), c.win32) << "errno " << c.err;
}

TEST(PlatformErrors, LastErrorReadsErrno) {
    errno = ENOENT;
    EXPECT_EQ(platform::last_error(), 2u);
}

} // namespace
