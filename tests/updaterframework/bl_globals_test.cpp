// The machine identifier: made once from a random UUID, saved in "BLGlobals" and read back in later
// runs; a node of zeros counts as missing; a storage that cannot be flushed leaves no service.
#include "bl_globals.h"
#include "bridge_fixture.h"
#include "itrpc_last_update.h"

#include "rtl/test_pstorage_provider.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <stdexcept>

namespace {

using namespace bridge_test;

using Pcid = std::array<std::uint8_t, pcid_size>;

class BlGlobalsTest : public BridgeTest {
protected:
    // The PCID the service answers, or nothing when it cannot be had (with the code in `rc`).
    std::optional<Pcid> ServicePcid(oru::ResultCode* rc = nullptr) {
        oru::objptr_t<IReplivoBlGlobals> globals = Get<IReplivoBlGlobals>(0, rc);
        if (!globals)
            return std::nullopt;
        Pcid pcid{};
        EXPECT_EQ(globals->GetPcid(pcid.data()), 0);
        return pcid;
    }
    // The PCID as the file holds it.
    std::optional<Pcid> FilePcid() {
        oru::objptr_t<oru::IStorage> node = Node(OpenFile(PstorPath()), {"0xfbec4be4", "BLGlobals"});
        if (!node)
            return std::nullopt;
        oru::types::variant_t value;
        value.set_byte_vector(oru::types::byte_vector());
        if (oru::Failed(node->GetValue("pcid", value, nullptr)) || value.as_byte_vector().size() != pcid_size)
            return std::nullopt;
        Pcid pcid{};
        std::copy(value.as_byte_vector().begin(), value.as_byte_vector().end(), pcid.begin());
        return pcid;
    }
    // Writes a "BLGlobals" node with these bytes into the file.
    void WriteFilePcid(const Pcid& pcid) {
        oru::objptr_t<oru_helpers::ITestPStorageProvider> provider =
            Get<oru_helpers::ITestPStorageProvider>();
        oru::objptr_t<oru::IPersistentStorage> storage;
        ASSERT_EQ(provider->GetPersistentStorage(bridge::clsids::bl_globals, storage.put()), 0);
        storage->RemoveNode("BLGlobals");
        oru::objptr_t<oru::IStorage> node;
        ASSERT_EQ(storage->CreateNode("BLGlobals", node.put()), 0);
        oru::types::variant_t value;
        oru::types::byte_vector bytes;
        bytes.assign(pcid.begin(), pcid.end());
        value.set_byte_vector(std::move(bytes));
        ASSERT_EQ(node->SetValue("pcid", value, nullptr), 0);
        ASSERT_EQ(storage->Flush(), 0);
    }
};

TEST_F(BlGlobalsTest, TheFirstStartMakesAndSavesAPcidThatLaterStartsRead) {
    StartLocator();
    const std::optional<Pcid> made = ServicePcid();
    ASSERT_TRUE(made);
    EXPECT_NE(*made, Pcid{});
    // Written and flushed at creation, before the locator goes.
    EXPECT_EQ(FilePcid(), made);
    // Every request in the run gives the same bytes.
    EXPECT_EQ(ServicePcid(), made);
    Restart();
    EXPECT_EQ(ServicePcid(), made);
    EXPECT_EQ(FilePcid(), made);
}

TEST_F(BlGlobalsTest, ANodeOfZerosCountsAsMissingAndAStoredOneIsKept) {
    StartLocator();
    WriteFilePcid(Pcid{});
    Restart();
    const std::optional<Pcid> made = ServicePcid();
    ASSERT_TRUE(made);
    EXPECT_NE(*made, Pcid{});
    EXPECT_EQ(FilePcid(), made);

    Restart();
    const Pcid stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    WriteFilePcid(stored);
    Restart();
    EXPECT_EQ(ServicePcid(), stored);
}

TEST_F(BlGlobalsTest, AStorageThatCannotBeFlushedLeavesNoService) {
    // A first run leaves a file without the machine identifier.
    StartLocator();
    ASSERT_TRUE(Get<ITrpcLastUpdate>());
    Restart({/*setData=*/true, /*readOnly=*/true});
    oru::ResultCode rc = 0;
    EXPECT_FALSE(ServicePcid(&rc));
    EXPECT_EQ(rc, oru::codes::access_denied);
    EXPECT_EQ(locator->LinesWith("Can not Flush storage").size(), 1u);
    // Every request tries again and fails the same way.
    EXPECT_FALSE(ServicePcid(&rc));
    EXPECT_EQ(rc, oru::codes::access_denied);
}

TEST_F(BlGlobalsTest, ReportsAMissingPersistentStorage) {
    // A locator without the provider.
    locator = std::make_unique<RecordingLocator>();
    ASSERT_EQ(bridge::RegisterBlGlobalsFactory(Locator()), 0);
    ASSERT_EQ(oru_helpers::AddServices(Locator(), bridge::clsids::bl_globals,
                                       Ids(bridge::service_iids::bl_globals)),
              0);
    oru::ResultCode rc = 0;
    EXPECT_FALSE(ServicePcid(&rc));
    EXPECT_EQ(rc, oru::codes::interface_not_supported);
    const auto lines = locator->LinesWith("IPersistentStorage is not available");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Exception during object construction: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("orv_tools/persistent_storage_helper"), std::string::npos) << lines[0];
}

TEST_F(BlGlobalsTest, AnswersOnlyItsInterface) {
    StartLocator();
    oru::objptr_t<IReplivoBlGlobals> globals = Get<IReplivoBlGlobals>();
    ASSERT_TRUE(globals);
    void* out = nullptr;
    ASSERT_EQ(globals->QueryInterface(0, &out), 0);
    EXPECT_EQ(out, globals.get());
    globals->Release();
    EXPECT_EQ(globals->QueryInterface(ITrpcLastUpdate::IID, &out), oru::codes::interface_not_supported);
    EXPECT_EQ(globals->GetPcid(nullptr), oru::codes::invalid_argument);
}

TEST(PcidFromUuidText, TakesTheDigitPairsInTextOrder) {
    std::uint8_t pcid[pcid_size] = {};
    PcidFromUuidText(QStringLiteral("{0123abcd-4567-89ef-FEDC-ba9876543210}"), pcid);
    const Pcid expected = {0x01, 0x23, 0xAB, 0xCD, 0x45, 0x67, 0x89, 0xEF,
                           0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), pcid));

    const std::pair<const char*, const char*> failures[] = {
        {"{0123abcd-4567-89ef-fedc-ba987654321}", "Invalid GUID. Not enough hexes"},
        {"{0123abcd-4567-89ef-fedc-ba9876543210}00", "Invalid GUID. Too much hexes"},
        {"", "Invalid GUID. Not enough hexes"},
    };
    for (const auto& [text, message] : failures) {
        std::uint8_t untouched[pcid_size] = {9};
        try {
            PcidFromUuidText(QString::fromLatin1(text), untouched);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), message) << text;
        }
        EXPECT_EQ(untouched[0], 9) << text;
    }
}

} // namespace
