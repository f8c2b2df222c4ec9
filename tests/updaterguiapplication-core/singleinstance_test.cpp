// One windowed instance per user, in process: a segment that a dead instance left behind under the key
// of a key file that has since gone is taken over by the next start, so that later starts reach it.
#include "application/singleinstance.h"

#include "segmentbyte.h"

#include <QFile>
#include <QSharedMemory>

#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>

namespace {

ino_t inodeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Qt keys the segment by ftok() of a file in the temporary folder. When that file is removed while
// the segment lives on (a killed instance, then a cleaned temporary folder), a new key file on the
// same inode gives the same key: the next start's create then finds the old segment.
TEST(SingleInstance, ALeftoverSegmentWhoseKeyFileHadGoneIsTakenOver) {
    const QString key = QStringLiteral("REPLIVO_LEFTOVER_TEST");
    const QString file = QSharedMemory(key).nativeKey();
    for (int attempt = 0; attempt < 20; ++attempt) {
        // An instance that dies holding its segment, whose key file is then removed: the segment stays,
        // nobody attached, its byte set by a second start that came too late.
        int id = -1;
        ino_t inode = 0;
        void* held = nullptr;
        {
            SingleInstance dead(key);
            ASSERT_TRUE(dead.start());
            inode = inodeOf(file);
            id = ::shmget(::ftok(QFile::encodeName(file).constData(), 'Q'), 0, 0);
            ASSERT_GE(id, 0);
            held = ::shmat(id, nullptr, 0); // keeps the segment through the instance's detach
            ASSERT_NE(held, reinterpret_cast<void*>(-1));
            *static_cast<char*>(held) = 1;
        }
        ASSERT_TRUE(QFile::remove(file));
        ::shmdt(held);
        {
            SingleInstance first(key);
            EXPECT_TRUE(first.start());
            if (inodeOf(file) == inode) {
                EXPECT_EQ(segmentByte(key), 0); // taken over, the byte cleared
                SingleInstance second(key);
                EXPECT_FALSE(second.start());
                EXPECT_EQ(segmentByte(key), 1); // the request stays in the segment the running instance holds
                return;                         // the first's detach removes the segment
            }
        }
        ::shmctl(id, IPC_RMID, nullptr); // the new key file had another inode: try again
        QFile::remove(file);
    }
    GTEST_SKIP() << "the file system gave the key file a new inode every time";
}

} // namespace
