// The Orv client's set-up: the nine variables, the PCID text, the four constructor callers, the two
// detail lines and the wake-up, through a real locator with the stand-in Orv module, and with test
// doubles of the environment and the machine identifier for the order and the failures.
#include "init_orv.h"
#include "stand_in_modules.h"

#include "ireplivo_bl_globals.h"
#include "rtl/environment.h"
#include "rtl/exceptions.h"
#include "util/qt_string.h"

#include <cstring>

namespace bridge_test {
namespace {

std::string Utf8(const oru::wstring_t& text) {
    return QString::fromUtf16(text.c_str(), static_cast<int>(text.size())).toStdString();
}

TEST(FormatPcidTest, SixteenBytesInStoredOrderAsUpperCaseEightFourFourFourTwelve) {
    struct Case {
        std::uint8_t first;
        std::uint8_t step;
        const char* text;
    };
    // The rows of equal bytes check the digits, with 0x0F showing that a leading zero is kept; the
    // rows with step 1 show the byte order and where the hyphens fall.
    const Case cases[] = {
        {0xAB, 0, "ABABABAB-ABAB-ABAB-ABAB-ABABABABABAB"},
        {0x0F, 0, "0F0F0F0F-0F0F-0F0F-0F0F-0F0F0F0F0F0F"},
        {0x00, 1, "00010203-0405-0607-0809-0A0B0C0D0E0F"},
        {0xF0, 1, "F0F1F2F3-F4F5-F6F7-F8F9-FAFBFCFDFEFF"},
    };
    for (const Case& c : cases) {
        std::uint8_t pcid[16];
        // Byte i is first + step * i. The last row ends at 0xF0 + 15 = 0xFF, so no row wraps
        // round.
        for (int i = 0; i < 16; ++i)
            pcid[i] = static_cast<std::uint8_t>(c.first + c.step * i);
        EXPECT_EQ(Utf8(FormatPcid(pcid)), c.text);
    }
}

// An environment that records the names in the order they are added and fails at one of them.
class TestEnvironment : public IReplivoExtEnvironment {
public:
    using interfaces = oru::interface_list<IReplivoExtEnvironment>;

    oru::ResultCode AddVariable(const oru::wstring_t& name, const oru::wstring_t& value) override {
        // Recorded before the result is decided, so a refused variable is in the list too; the
        // failure test relies on this when it expects i + 1 names.
        added.push_back(Utf8(name) + "=" + Utf8(value));
        return Utf8(name) == fail_at ? oru::codes::access_denied : 0;
    }
    oru::ResultCode RemoveVariable(const oru::wstring_t&) override { return 0; }
    oru::ResultCode SetVariable(const oru::wstring_t&, const oru::wstring_t&) override { return 0; }

    std::vector<std::string> added;
    // The variable to refuse with access_denied.
    std::string fail_at;
};

class TestGlobals : public IReplivoBlGlobals {
public:
    using interfaces = oru::interface_list<IReplivoBlGlobals>;

    // Gives the fixed bytes A0 to AF, so the expected text is known in advance. They are written
    // even when result is a failure, so SetUpOrv has to go by the code and not by the bytes.
    oru::ResultCode GetPcid(std::uint8_t* pcid) override {
        for (std::uint32_t i = 0; i < pcid_size; ++i)
            pcid[i] = static_cast<std::uint8_t>(0xA0 + i);
        return result;
    }
    // Set it after StartWithDoubles, which makes new doubles with this back at 0.
    oru::ResultCode result = 0;
};

class InitOrvTest : public BridgeTest {
protected:
    void ReleaseHeld() override {
        environment.reset();
        globals.reset();
    }

    // A locator with only the two doubles (each optional) and the base services.
    void StartWithDoubles(bool with_environment, bool with_globals) {
        // StartLocator is not used, as it would register the bridge's own environment and machine
        // identifier next to the doubles.
        ReleaseHeld();
        locator.reset();
        locator = std::make_unique<RecordingLocator>();
        // Attach takes over the reference that New returns, so the object is not counted twice.
        // Both doubles are made even when they are not registered, which lets a test look at
        // environment->added in every case.
        environment =
            oru::objptr_t<oru::Object<TestEnvironment>>::Attach(oru::Object<TestEnvironment>::New(nullptr));
        globals = oru::objptr_t<oru::Object<TestGlobals>>::Attach(oru::Object<TestGlobals>::New(nullptr));
        if (with_environment) {
            ASSERT_EQ(oru_helpers::AddServices(Locator(), 0x7e570010, Ids({IReplivoExtEnvironment::IID}),
                                               environment.get()),
                      0);
        }
        if (with_globals) {
            ASSERT_EQ(
                oru_helpers::AddServices(Locator(), 0x7e570011, Ids({IReplivoBlGlobals::IID}), globals.get()),
                0);
        }
    }

    Raised SetUpFails() {
        // The pointer from GetTracer is a temporary that lives until the end of the full
        // expression, so the tracer outlasts the call.
        return SystemExceptionOf([&] { SetUpOrv(Locator(), oru::GetTracer(Locator()).get()); });
    }

    oru::objptr_t<oru::Object<TestEnvironment>> environment;
    oru::objptr_t<oru::Object<TestGlobals>> globals;
};

TEST_F(InitOrvTest, TheNineVariablesAreAddedInOrder) {
    StartWithDoubles(true, true);
    SetUpOrv(Locator(), oru::GetTracer(Locator()).get());
    // The whole list is compared, so a missing, extra or moved variable fails. The PCID text comes
    // from the bytes A0 to AF of TestGlobals.
    EXPECT_EQ(environment->added, (std::vector<std::string>{
                                      "PCID=A0A1A2A3-A4A5-A6A7-A8A9-AAABACADAEAF",
                                      "ProductTypeNumOrv=98",
                                      "ProductVersion=4.1.0.474",
                                      "OrvClntConfigName=vc_trp.xml",
                                      "OrvHlpFileName=vh_trp.xml",
                                      "OrvClntPackedConfigName=vc_trp.xms",
                                      "OrvHlpPackedFileName=vh_trp.xms",
                                      "OrvConfigPackedFileName=orv_trp.xms",
                                      "OrvConfigFileName=vh_trp.json",
                                  }));
}

TEST_F(InitOrvTest, AFailingStepRaisesItsTextAndStopsThere) {
    StartWithDoubles(false, true);
    Raised raised = SetUpFails();
    EXPECT_EQ(raised.file, "init_orv");
    EXPECT_EQ(raised.message, "IReplivoExtEnvironment is not available");

    StartWithDoubles(true, false);
    raised = SetUpFails();
    EXPECT_EQ(raised.message, "IReplivoBlGlobals is not available");
    // The machine identifier is looked up before the first variable is added, so its absence
    // leaves the environment untouched.
    EXPECT_TRUE(environment->added.empty());

    StartWithDoubles(true, true);
    globals->result = oru::codes::unexpected;
    raised = SetUpFails();
    EXPECT_EQ(raised.code, oru::codes::unexpected);
    EXPECT_EQ(raised.message, "Can't get PCID");

    // Refuses each variable in turn. At i = 2, ProductVersion, the list must hold PCID,
    // ProductTypeNumOrv and ProductVersion and nothing after them.
    for (std::size_t i = 0; i < std::size(orv_variables); ++i) {
        const std::string name = Utf8(orv_variables[i].name);
        SCOPED_TRACE(name);
        StartWithDoubles(true, true);
        environment->fail_at = name;
        raised = SetUpFails();
        EXPECT_EQ(raised.file, "init_orv");
        EXPECT_EQ(raised.code, oru::codes::access_denied);
        EXPECT_EQ(raised.message, "Adding " + name + " environment variable failed");
        EXPECT_EQ(environment->added.size(), i + 1);
        // The line with the parameters comes after the variables, so a refused one must leave no
        // trace of it.
        EXPECT_TRUE(locator->LinesWith("SetUpOrv").empty());
    }
}

// SetUp leaves the Orv module out, because one test needs it to be absent; the others register it
// before Run, whose wake-up makes the client.
class InitOrvModuleTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        StartLocator();
    }
    void Run() { SetUpOrv(Locator(), oru::GetTracer(Locator()).get()); }

    // Asks through IEnvironment and not through the interface that added the variable, so it shows
    // what other users of the environment get.
    std::string Expand(const char16_t* text) {
        oru::objptr_t<oru::IEnvironment> environment = Get<oru::IEnvironment>();
        oru::wstring_t out;
        EXPECT_EQ(environment->ExpandVariables(text, &out), 0) << Utf8(oru::wstring_t(text));
        return Utf8(out);
    }
};

TEST_F(InitOrvModuleTest, TheClientIsMadeWithItsSettingsAndTheVariablesAndTheSetUpIsTraced) {
    RegisterOrvModule(Locator());
    // A variable added before stays.
    ASSERT_EQ(
        Get<IReplivoExtEnvironment>()->AddVariable(oru::wstring_t(u"ProductVersion"), oru::wstring_t(u"9.9")),
        0);
    Run();

    // The identifier is not fixed here, so the expected text is built from the bytes the service
    // answers.
    std::uint8_t pcid[16] = {};
    ASSERT_EQ(Get<IReplivoBlGlobals>()->GetPcid(pcid), 0);
    const std::string pcid_text = Utf8(FormatPcid(pcid));
    EXPECT_EQ(Expand(u"%PCID%"), pcid_text);
    EXPECT_EQ(Expand(u"%ProductVersion%"), "9.9");
    EXPECT_EQ(Expand(u"%OrvConfigFileName%"), "vh_trp.json");

    EXPECT_EQ(
        locator->LinesWith("SetUpOrv with parameters: "),
        std::vector<std::string>{"SetUpOrv with parameters: \tsendTimeOut 2\twaitTimeOut 20"
                                 "\tprePingConfig.pingTimeoutMs 1000\tpingProcessConfig.startPingDelaySec 10"
                                 "\tpingProcessConfig.successPingRetryPeriodSec 1800"
                                 "\tpingProcessConfig.maxFailedPingRetryPeriodSec 300"});
    EXPECT_EQ(locator->LinesWith("Woke up ORV"), std::vector<std::string>{"Woke up ORV with result 0"});

    // The wake-up made the client with its settings; it read the variables as published.
    const auto file = OpenFile(DataFolder() + "/orv.xml");
    const auto client = Node(file, {"client"});
    EXPECT_EQ(TextValue(client, "sendTimeOut"), "2");
    EXPECT_EQ(TextValue(client, "field23"), "172");
    EXPECT_EQ(TextValue(client, "field29"), "6");
    const auto variables = Node(client, {"variables"});
    EXPECT_EQ(TextValue(variables, "PCID"), pcid_text);
    EXPECT_EQ(TextValue(variables, "ProductTypeNumOrv"), "98");
    EXPECT_EQ(TextValue(variables, "ProductVersion"), "9.9");

    // The other three classes have their callers: each is made with its settings on request.
    oru::objptr_t<orv::IDiscovery> discovery = Get<orv::IDiscovery>();
    ASSERT_TRUE(discovery);
    oru::objptr_t<orv::IPQueueSenderConstruct> sender = Get<orv::IPQueueSenderConstruct>();
    oru::objptr_t<orv::IOrvCheckerConstruct> checker = Get<orv::IOrvCheckerConstruct>();
    ASSERT_TRUE(sender);
    ASSERT_TRUE(checker);
    // Opened again, since the first copy was read before these three objects were requested.
    const auto after = OpenFile(DataFolder() + "/orv.xml");
    EXPECT_EQ(TextValue(Node(after, {"queueSender"}), "value"), "600000");
    EXPECT_EQ(TextValue(Node(after, {"checker"}), "value"), "0");
    const auto defaults = Node(after, {"discovery"});
    EXPECT_EQ(TextValue(defaults, "field2"), "300");
    EXPECT_EQ(TextValue(defaults, "flags"), "1");
    EXPECT_EQ(TextValue(defaults, "productType"), "0");
}

TEST_F(InitOrvModuleTest, WithoutOrvComponentsTheSetUpSucceedsAndTracesTheWakeUpFailure) {
    Run();
    void* client = nullptr;
    // The same request made directly gives the code that the trace must show, so the test does not
    // depend on a particular failure code.
    const oru::ResultCode expected = Locator()->GetInterface(orv::IOrv::IID, 0, &client);
    ASSERT_TRUE(oru::Failed(expected));
    EXPECT_EQ(locator->LinesWith("Woke up ORV"),
              std::vector<std::string>{"Woke up ORV with result " + std::to_string(expected)});
    // The variables stay published although the wake-up failed.
    EXPECT_EQ(Expand(u"%ProductTypeNumOrv%"), "98");
}

TEST_F(InitOrvModuleTest, DetailLinesAreWrittenOnlyWhenTheTracerTakesTheirLevel) {
    RegisterOrvModule(Locator());
    // Must follow StartLocator, as a new locator starts with tracing on. From here a request for a
    // new record is answered with not_matched.
    locator->tracing = false;
    Run();
    // Lines holds everything since the locator started, so this also requires that the start and
    // the module's registration traced nothing.
    EXPECT_TRUE(locator->Lines().empty());
    // The client is still made: switching the trace off must not skip the wake-up.
    EXPECT_TRUE(Node(OpenFile(DataFolder() + "/orv.xml"), {"client"}));
}

} // namespace
} // namespace bridge_test
