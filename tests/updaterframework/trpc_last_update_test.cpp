// The last configuration update record: 0 on the first run, every set saved and read back by the next
// run, a failed save that keeps the previous date.
#include "bridge_fixture.h"
#include "itrpc_last_update.h"

#include "rtl/test_pstorage_provider.h"

#include <gtest/gtest.h>

namespace {

using namespace bridge_test;

// The fixture sees the date from two sides: Date() asks the live record, FileDate() reads the
// settings file on disk. A test can so tell a value held in memory from one that was written.
// Calling Open() a second time in a test stands for the next run.
class TrpcLastUpdateTest : public BridgeTest {
protected:
    void ReleaseHeld() override { record.reset(); }

    std::uint32_t Date() {
        // The odd start value shows a getter that reports success without writing: the comparison
        // with 0 after a first run would then fail.
        std::uint32_t date = 0xdead;
        EXPECT_EQ(record->GetLastUpdateDate(&date), 0);
        return date;
    }
    std::uint32_t FileDate() {
        // In the file the record lies two levels down. The storage handed out by the provider in
        // the failed-save test already starts at the first level, so there only the second name is
        // needed.
        oru::objptr_t<oru::IStorage> node = Node(OpenFile(PstorPath()), {"0x39967339", "TrpcLastUpdate"});
        oru::types::variant_t value;
        value.reset(oru::types::vt::uint32);
        EXPECT_TRUE(node);
        // EXPECT_TRUE does not stop the function, so a missing node must be caught here before it
        // is dereferenced.
        if (!node || oru::Failed(node->GetValue("date", value, nullptr)))
            return 0xdead;
        return value.as_uint32();
    }
    void Open(LocatorOptions options = {}) {
        StartLocator(options);
        record = Get<ITrpcLastUpdate>();
        ASSERT_TRUE(record);
    }

    oru::objptr_t<ITrpcLastUpdate> record;
};

TEST_F(TrpcLastUpdateTest, TheDateIsSavedAtOnceAndReadByTheNextRun) {
    Open();
    EXPECT_EQ(Date(), 0u);
    ASSERT_EQ(record->SetLastUpdateDate(1700000000), 0);
    EXPECT_EQ(Date(), 1700000000u);
    EXPECT_EQ(FileDate(), 1700000000u);
    // An unchanged date is saved again.
    ASSERT_EQ(record->SetLastUpdateDate(1700000000), 0);
    EXPECT_EQ(FileDate(), 1700000000u);
    Open();
    EXPECT_EQ(Date(), 1700000000u);
    EXPECT_EQ(record->GetLastUpdateDate(nullptr), oru::codes::invalid_argument);
}

TEST_F(TrpcLastUpdateTest, AFailedSaveKeepsThePreviousDate) {
    Open();
    // This first, writable run leaves 1000 in the file, so that the read-only run has a previous
    // date to keep.
    ASSERT_EQ(record->SetLastUpdateDate(1000), 0);
    Open({/*setData=*/true, /*readOnly=*/true});
    EXPECT_EQ(record->SetLastUpdateDate(2000), oru::codes::access_denied);
    EXPECT_EQ(Date(), 1000u);
    const auto lines = locator->LinesWith("TrpcLastUpdateImpl::SetLastUpdateDate");
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    EXPECT_EQ(lines[0].rfind("Rpvo\tTrpcLastUpdateImpl::SetLastUpdateDate() ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("Can not Flush storage"), std::string::npos) << lines[0];
    // The storage holds the previous date again, for whatever reads or flushes it later.
    oru::objptr_t<oru::IPersistentStorage> storage;
    ASSERT_EQ(Get<oru_helpers::ITestPStorageProvider>()->GetPersistentStorage(
                  bridge::clsids::trpc_last_update, storage.put()),
              0);
    oru::objptr_t<oru::IStorage> node = Node(oru::objptr_t<oru::IStorage>(storage.get()), {"TrpcLastUpdate"});
    ASSERT_TRUE(node);
    oru::types::variant_t value;
    value.reset(oru::types::vt::uint32);
    ASSERT_EQ(node->GetValue("date", value, nullptr), 0);
    EXPECT_EQ(value.as_uint32(), 1000u);
}

TEST_F(TrpcLastUpdateTest, AnswersOnlyItsInterface) {
    Open();
    void* out = nullptr;
    ASSERT_EQ(record->QueryInterface(ITrpcLastUpdate::IID, &out), 0);
    // A successful QueryInterface hands out a reference, which is given back at once.
    static_cast<ITrpcLastUpdate*>(out)->Release();
    EXPECT_EQ(record->QueryInterface(0x11866a3a, &out), oru::codes::interface_not_supported);
}

} // namespace
