// The agreements manager's set-up: rules.xml read into the manager's settings, handed to the stand-in
// manager of the agreements module through a real locator.
#include "init_licensing.h"
#include "stand_in_modules.h"

#include "rtl/exceptions.h"
#include "util/qt_string.h"

#include <QFile>

namespace bridge_test {
namespace {

using licensing::agreements::IAgreementsManager;

// Writes a rules.xml into the temporary folder, runs SetUpAgreementsManager on that folder and
// reads back the settings from agreements.xml in the data folder. SetUp starts the locator and
// adds the XML reader services to it. Each test registers the agreements module itself, because
// the failure test needs the manager class to be absent.
class InitLicensingTest : public BridgeTest {
protected:
    // The base SetUp comes first: it creates the data folder that StartLocator then names in the
    // variable Data.
    void SetUp() override {
        BridgeTest::SetUp();
        StartLocator();
        RegisterXmlReaderServices(Locator());
    }
    void ReleaseHeld() override { manager.reset(); }

    // Opening for writing empties the file, so later rules replace earlier ones. The text is on
    // disk on return, as the QFile closes when it goes out of scope.
    void WriteRules(const QByteArray& text) {
        QFile file(folder.path() + "/rules.xml");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    oru::wstring_t Directory() { return ToOruString(folder.path()); }

    Raised SetUpFails() {
        return SystemExceptionOf([&] { licensing_init::SetUpAgreementsManager(Locator(), Directory()); });
    }

    oru::objptr_t<IAgreementsManager> manager;
};

TEST_F(InitLicensingTest, TheManagerGetsTheRulesWithTheFirstValueForcedToSeven) {
    RegisterAgreementsModule(Locator());
    WriteRules("<?xml version=\"1.0\"?>\n<!-- rules -->\n<rules firstValue=\"12\" secondValue=\"5\">"
               "<list2><item value=\"a\"/><item value=\"b\"/></list2></rules>");
    licensing_init::SetUpAgreementsManager(Locator(), Directory());

    oru::ResultCode rc = 0;
    manager = Get<IAgreementsManager>(0, &rc);
    ASSERT_EQ(rc, 0);
    const auto settings = Node(OpenFile(DataFolder() + "/agreements.xml"), {"manager"});
    // The 12 in the rules is replaced by 7, while the second value passes through unchanged.
    EXPECT_EQ(TextValue(settings, "firstValue"), "7");
    EXPECT_EQ(TextValue(settings, "secondValue"), "5");
    // Lists that the rules leave out still get a node, with no items: only list2 is given, with
    // two.
    for (const auto& [list, count] :
         {std::pair{"list1", 0u}, std::pair{"list2", 2u}, std::pair{"list6", 0u}}) {
        const auto node = Node(settings, {list});
        ASSERT_TRUE(node) << list;
        std::uint32_t items = 0;
        ASSERT_EQ(node->CountNodes(&items), 0);
        EXPECT_EQ(items, count) << list;
    }
    EXPECT_EQ(TextValue(Node(settings, {"list2", "item"}), "value"), "a");
}

TEST_F(InitLicensingTest, TheShippedRulesGiveTheDefaults) {
    RegisterAgreementsModule(Locator());
    QFile shipped(QStringLiteral(REPLIVO_DATA_DIR "/rules.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    WriteRules(shipped.readAll());
    licensing_init::SetUpAgreementsManager(Locator(), Directory());
    manager = Get<IAgreementsManager>();
    ASSERT_TRUE(manager);
    const auto settings = Node(OpenFile(DataFolder() + "/agreements.xml"), {"manager"});
    EXPECT_EQ(TextValue(settings, "firstValue"), "7");
    EXPECT_EQ(TextValue(settings, "secondValue"), "3600");
}

// The three cases share one locator and each gets one step further than the one before: no file, a
// file that does not parse, then good rules with no class to take them.
TEST_F(InitLicensingTest, FailuresRaiseWithTheirUnitCodeAndText) {
    // No rules.xml.
    Raised raised = SetUpFails();
    EXPECT_EQ(raised.file, "init_licensing");
    EXPECT_EQ(raised.code, oru::codes::file_not_found);
    EXPECT_EQ(raised.message, "Error creating IIO");

    // Rules that do not parse: the XML reader's own failure passes through.
    WriteRules("<rules firstValue=\"7\"");
    raised = SetUpFails();
    EXPECT_NE(raised.file, "init_licensing");
    EXPECT_TRUE(oru::Failed(raised.code));

    // Good rules, but no manager class in the locator.
    WriteRules("<rules/>");
    // An empty rules element is enough to pass the reading step, so this failure comes from the
    // manager's class.
    raised = SetUpFails();
    EXPECT_EQ(raised.file, "init_licensing");
    EXPECT_EQ(raised.code, oru::codes::not_found);
    EXPECT_EQ(raised.message, "Error in AddClassConstructor (IAgreementsManagerConstruct)");
}

} // namespace
} // namespace bridge_test
