// The stand-in Orv module through a real locator: each class records the settings its constructor
// caller gives it, the discovery object every record it is sent, and a flush calls its completion
// callback exactly once; the counts are kept across runs.
#include "stand_in_modules.h"

#include "ireplivo_ext_environment.h"
#include "util/constructor_caller.h"

#include <QDir>
#include <QFile>

#include <atomic>

namespace bridge_test {
namespace {

class TestCallback : public orv::IOrvFlushCompletionCallback {
public:
    using interfaces = oru::interface_list<orv::IOrvFlushCompletionCallback>;
    oru::ResultCode OnFlushCompleted(oru::ResultCode result) override {
        // The result is stored before the atomic counter goes up, so a reader that sees the new
        // count also sees the result that belongs to it.
        last = result;
        calls.fetch_add(1);
        return 0;
    }
    std::atomic<int> calls{0};
    // Starts at a value other than the expected 0, so a callback that was never made cannot look
    // like a successful one.
    oru::ResultCode last = -1;
};

class OrvModuleTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        StartRun();
    }
    // Gives each run a fresh locator with the module registered in it. Settings handed to an
    // earlier locator have to be given again where a test needs them.
    void StartRun() {
        StartLocator();
        RegisterOrvModule(Locator());
    }
    QString RecordPath() const { return DataFolder() + "/orv.xml"; }
    // Opens the file anew on each call, so a test has to call it after the writes it wants to see;
    // a node fetched earlier is not relied on to follow them.
    oru::objptr_t<oru::IStorage> Record(const char* node) { return Node(OpenFile(RecordPath()), {node}); }

    // Attaches the settings to the class id in the current locator. Call it before the first Get
    // of that class, as the settings reach an object through its constructor caller.
    template <class IConstruct, class Settings>
    void GiveSettings(oru::clsid_t clsid, const Settings& settings) {
        ASSERT_EQ(oru_helpers::AddClassConstructorWithSettings<IConstruct>(Locator(), clsid, settings), 0);
    }

    static oru::types::vector_t<oru::string_t> Names() {
        oru::types::vector_t<oru::string_t> names;
        names.push_back(oru::string_t("S"));
        names.push_back(oru::string_t("Z"));
        return names;
    }
};

TEST_F(OrvModuleTest, EachClassRecordsTheSettingsItIsMadeWith) {
    GiveSettings<orv::IPQueueSenderConstruct>(orv::pqueue_sender_clsid, orv::PQueueSenderSettings{5});
    GiveSettings<orv::IOrvCheckerConstruct>(orv::orv_checker_clsid, orv::OrvCheckerSettings{6});
    orv::DiscoverySettings discovery;
    discovery.product_version = oru::string_t("1.2");
    GiveSettings<orv::IDiscoveryConstruct>(orv::discovery_clsid, discovery);
    orv::OrvSettings client;
    client.waitTimeOut = 21;
    client.field28 = 11;
    // The record holds the number of items in this list, not their text: one item "x" is read back
    // below as "1".
    client.field17.push_back(orv::OrvListItem{oru::wstring_t(u"x")});
    GiveSettings<orv::IOrvConstruct>(orv::orv_clsid, client);
    // Added before the client is made, because the client's record is expected to hold the
    // variable's value.
    ASSERT_EQ(Get<IReplivoExtEnvironment>()->AddVariable(oru::wstring_t(u"ProductTypeNumOrv"),
                                                         oru::wstring_t(u"98")),
              0);

    // These calls are what makes the four objects, and with them the records read below; the
    // returned pointers are dropped at once.
    EXPECT_TRUE(Get<orv::IPQueueSenderConstruct>());
    EXPECT_TRUE(Get<orv::IOrvCheckerConstruct>());
    EXPECT_TRUE(Get<orv::IDiscovery>());
    EXPECT_TRUE(Get<orv::IOrv>());

    EXPECT_EQ(TextValue(Record("queueSender"), "value"), "5");
    EXPECT_EQ(TextValue(Record("checker"), "value"), "6");
    EXPECT_EQ(TextValue(Record("discovery"), "productVersion"), "1.2");
    const auto recorded = Record("client");
    EXPECT_EQ(TextValue(recorded, "waitTimeOut"), "21");
    EXPECT_EQ(TextValue(recorded, "field28"), "11");
    EXPECT_EQ(TextValue(recorded, "field17"), "1");
    // Not set by this test: 1800 is what the settings structure carries when the field is left
    // alone.
    EXPECT_EQ(TextValue(recorded, "pingProcessConfig.successPingRetryPeriodSec"), "1800");
    const auto variables = Node(recorded, {"variables"});
    EXPECT_EQ(TextValue(variables, "ProductTypeNumOrv"), "98");
    EXPECT_EQ(TextValue(variables, "PCID"), ""); // not published in this test
}

TEST_F(OrvModuleTest, TheDiscoveryObjectRecordsEveryRecordItIsSentAcrossRuns) {
    for (int run = 0; run < 2; ++run) {
        // SetUp has already started the first run, so only the second pass needs a new locator.
        if (run)
            StartRun();
        oru::objptr_t<orv::IDiscovery> discovery = Get<orv::IDiscovery>();
        ASSERT_TRUE(discovery);
        oru::objptr_t<orv::IDiscoverySettings> target;
        // The settings go in through a second interface of the same discovery object, not through
        // a separately made one.
        ASSERT_EQ(oru::QueryInterface(discovery.get(), target), 0);
        orv::DiscoverySettings sent;
        // The first pass sends 0 and the second 1, so the "1" read at the end shows that the
        // latest record replaces the earlier one.
        sent.orv_agreement = static_cast<std::uint32_t>(run);
        sent.endpoint = oru::string_t("https://discovery.replivo.invalid:443/global");
        EXPECT_EQ(target->SetSettings(&sent), 0);
        // A null record is refused and not counted: four calls are made in the two passes, yet
        // received ends at 2.
        EXPECT_EQ(target->SetSettings(nullptr), oru::codes::invalid_argument);
    }
    const auto recorded = Record("discoverySettings");
    EXPECT_EQ(TextValue(recorded, "received"), "2");
    EXPECT_EQ(TextValue(recorded, "orvAgreement"), "1");
    EXPECT_EQ(TextValue(recorded, "endpoint"), "https://discovery.replivo.invalid:443/global");
}

TEST_F(OrvModuleTest, AFlushCallsItsCallbackExactlyOnceAndIsCountedAcrossRuns) {
    const auto callback =
        oru::objptr_t<oru::Object<TestCallback>>::Attach(oru::Object<TestCallback>::New(nullptr));
    const oru::types::vector_t<oru::string_t> names = Names();
    for (int run = 0; run < 2; ++run) {
        if (run)
            StartRun();
        oru::objptr_t<orv::IOrvStatistics> statistics = Get<orv::IOrvStatistics>();
        ASSERT_TRUE(statistics);
        EXPECT_EQ(statistics->FlushStatistics(&names, 1, 0, callback.get()), 0);
        // Checked straight after the call without any wait, so the callback has to be made before
        // FlushStatistics returns.
        EXPECT_EQ(callback->calls.load(), run + 1);
        EXPECT_EQ(callback->last, 0);
        // Refused calls neither call back nor count. This one passes a working callback, so a
        // stray call would raise the counter to 2 in the first pass and fail the check for 2 in
        // the second, which would find 3.
        EXPECT_EQ(statistics->FlushStatistics(nullptr, 1, 0, callback.get()), oru::codes::invalid_argument);
        EXPECT_EQ(statistics->FlushStatistics(&names, 1, 0, nullptr), oru::codes::invalid_argument);
    }
    const auto recorded = Record("statistics");
    EXPECT_EQ(TextValue(recorded, "flushes"), "2");
    // Both names of one flush are joined with a comma; the second flush replaces the list instead
    // of adding to it, or it would read S,Z,S,Z.
    EXPECT_EQ(TextValue(recorded, "names"), "S,Z");
    EXPECT_EQ(TextValue(recorded, "value1"), "1");
    EXPECT_EQ(TextValue(recorded, "value2"), "0");

    // A flush that cannot be recorded fails and never calls back.
    ASSERT_TRUE(QFile::remove(RecordPath()));
    ASSERT_TRUE(QDir().mkpath(RecordPath()));
    // The locator of the second pass is still in use; only the record path has changed, so the
    // failure comes from the recording.
    oru::objptr_t<orv::IOrvStatistics> statistics = Get<orv::IOrvStatistics>();
    EXPECT_TRUE(oru::Failed(statistics->FlushStatistics(&names, 1, 0, callback.get())));
    EXPECT_EQ(callback->calls.load(), 2);
}

} // namespace
} // namespace bridge_test
