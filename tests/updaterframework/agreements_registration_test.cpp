// The rules for handing the acceptance facts to the agreements manager and the Orv agreement to the
// discovery object: the real agreements record with test doubles of the manager and the discovery
// object, and once the stand-in modules end to end.
#include "agreements_registration.h"
#include "init_licensing.h"
#include "init_orv.h"
#include "ireplivo_agreements.h"
#include "stand_in_modules.h"

#include "util/qt_string.h"

#include <QFile>

#include <map>

namespace bridge_test {
namespace {

using licensing::agreements::AcceptanceFact;
using licensing::agreements::IAgreementsManager;

// A manager that keeps facts by name and remembers every RegisterFacts call's names in order.
class TestManager : public IAgreementsManager {
public:
    using interfaces = oru::interface_list<IAgreementsManager>;

    oru::ResultCode Reserved1() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved2() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved3() override { return oru::codes::not_implemented; }
    // Takes the half-open range from first up to but not including end. The facts are stored and
    // the call is recorded whatever register_result says, so a refused registration still counts
    // in registrations.
    oru::ResultCode RegisterFacts(const AcceptanceFact* first, const AcceptanceFact* end) override {
        std::vector<std::string> names;
        for (; first != end; ++first) {
            names.emplace_back(first->name.c_str());
            // Keyed by name: registering a fact again replaces the older one, so the map shows the
            // latest values while registrations keeps the history.
            facts[first->name.c_str()] = *first;
        }
        registrations.push_back(names);
        return register_result;
    }
    oru::ResultCode GetFact(const AcceptanceFact* fact, AcceptanceFact* out) override {
        // Checked before the lookup, so a set get_result makes the query fail even for a fact that
        // is held.
        if (get_result != 0)
            return get_result;
        const auto found = facts.find(fact->name.c_str());
        if (found == facts.end())
            return oru::codes::not_found;
        *out = found->second;
        // Changed in the answer alone; the stored fact keeps its own text. If the text took part
        // in the comparison, a held fact would look different and be registered again.
        out->text = oru::string_t("the manager's own text");
        return 0;
    }

    std::map<std::string, AcceptanceFact> facts;
    std::vector<std::vector<std::string>> registrations;
    oru::ResultCode register_result = 0;
    oru::ResultCode get_result = 0;
};

// A discovery object that keeps every record it is sent.
class TestDiscovery : public orv::IDiscovery, public orv::IDiscoverySettings {
public:
    using interfaces = oru::interface_list<orv::IDiscovery, orv::IDiscoverySettings>;

    oru::ResultCode SetSettings(const orv::DiscoverySettings* settings) override {
        // Kept before set_result is returned, so refused settings are in the list as well.
        received.push_back(*settings);
        return set_result;
    }

    std::vector<orv::DiscoverySettings> received;
    oru::ResultCode set_result = 0;
};

// Joins the real agreements record, taken from the locator, with a manager and a discovery object
// made by the test. Both agreements start as accepted, with different times, so that mixing up the
// two facts would show.
class AgreementsRegistrationTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        StartLocator();
        NewDoubles();
        agreements = Get<IReplivoAgreements>();
        ASSERT_TRUE(agreements);
        ASSERT_EQ(agreements->SetEula(true), 0);
        ASSERT_EQ(agreements->SetEulaAcceptanceTime(eula_time), 0);
        ASSERT_EQ(agreements->SetOrv(true), 0);
        ASSERT_EQ(agreements->SetOrvFactChangeTime(orv_time), 0);
    }
    void ReleaseHeld() override {
        agreements.reset();
        manager.reset();
        discovery.reset();
    }

    // Also called in the middle of a test, to replace doubles that already hold facts, recorded
    // calls or set results.
    void NewDoubles() {
        manager = oru::objptr_t<oru::Object<TestManager>>::Attach(oru::Object<TestManager>::New(nullptr));
        discovery =
            oru::objptr_t<oru::Object<TestDiscovery>>::Attach(oru::Object<TestDiscovery>::New(nullptr));
    }
    // Left out of SetUp because one failure case needs a locator without a discovery object. The
    // cast chooses one of the double's two interface bases to pass the object by.
    void AddDiscovery() {
        ASSERT_EQ(oru_helpers::AddServices(Locator(), orv::discovery_clsid,
                                           Ids({orv::IDiscovery::IID, orv::IDiscoverySettings::IID}),
                                           static_cast<orv::IDiscovery*>(discovery.get())),
                  0);
    }
    // One registration; how often the failure signal came.
    int Register(bool force) {
        // The callback counts into a local variable, so the result covers the signals that come
        // during this one call.
        int failed = 0;
        licensing_init::RegisterAgreementsInfo(Locator(), manager.get(), agreements.get(), force,
                                               [&] { ++failed; });
        return failed;
    }
    // Every trace line, for the message of a failed check.
    std::string Trace() {
        std::string all;
        for (const std::string& line : locator->Lines())
            all += line + "\n";
        return all;
    }
    // The prefix names the function, so lines traced by IsAcceptanceFactsRegistered are not
    // counted as failures here.
    std::vector<std::string> FailureLines() {
        return locator->LinesWith("Rpvo\tUpdateProcessor::RegisterAgreementsInfo() ");
    }

    const std::uint64_t eula_time = 132000000000000000ull;
    const std::uint64_t orv_time = 133000000000000000ull;
    oru::objptr_t<IReplivoAgreements> agreements;
    oru::objptr_t<oru::Object<TestManager>> manager;
    oru::objptr_t<oru::Object<TestDiscovery>> discovery;
};

using Names = std::vector<std::vector<std::string>>;

TEST_F(AgreementsRegistrationTest, FactsTheManagerLacksAreRegisteredEulaFirstThenTheDiscoverySettingsSent) {
    AddDiscovery();
    // The new manager answers not_found, so the facts count as unregistered and both go over in a
    // single RegisterFacts call.
    EXPECT_EQ(Register(false), 0) << Trace();
    EXPECT_EQ(manager->registrations, (Names{{"Eula", "Orv"}}));
    EXPECT_EQ(manager->facts["Eula"].time, eula_time);
    EXPECT_TRUE(manager->facts["Eula"].accepted);
    EXPECT_EQ(manager->facts["Orv"].time, orv_time);
    EXPECT_TRUE(manager->facts["Orv"].accepted);
    // Read from the stored fact, not through GetFact, which would have put the manager's own text
    // in.
    EXPECT_TRUE(manager->facts["Orv"].text.empty());

    ASSERT_EQ(discovery->received.size(), 1u);
    const orv::DiscoverySettings& sent = discovery->received[0];
    EXPECT_EQ(sent.orv_agreement, 1u);
    EXPECT_EQ(sent.field2, 300u);
    EXPECT_EQ(sent.product_type, 98u);
    EXPECT_STREQ(sent.product_version.c_str(), "4.1.0.474");
    EXPECT_STREQ(sent.endpoint.c_str(), "https://discovery.replivo.invalid:443/global");
    EXPECT_EQ(sent.flags, 0u);
    EXPECT_FALSE(sent.optional_block_present);
    EXPECT_TRUE(FailureLines().empty());
}

TEST_F(AgreementsRegistrationTest, HeldFactsAreNotRegisteredAgainAndOnlyForceSendsTheDiscoverySettings) {
    AddDiscovery();
    // Fills the manager first: one registration and one set of discovery settings are the starting
    // point for the counts below.
    ASSERT_EQ(Register(false), 0) << Trace();

    // Same answers and times (the manager's texts differ: they are not compared).
    EXPECT_EQ(Register(false), 0) << Trace();
    EXPECT_EQ(manager->registrations.size(), 1u);
    EXPECT_EQ(discovery->received.size(), 1u);

    // Force does not register held facts again: the registrations stay at 1 while the discovery
    // settings go from 1 to 2.
    EXPECT_EQ(Register(true), 0) << Trace();
    EXPECT_EQ(manager->registrations.size(), 1u);
    EXPECT_EQ(discovery->received.size(), 2u);
}

TEST_F(AgreementsRegistrationTest, AnyDifferenceOrAManagerThatCannotAnswerRegistersBothFactsAgain) {
    AddDiscovery();
    ASSERT_EQ(Register(false), 0) << Trace();

    // Another Eula time, then another Orv answer: both facts again, Eula first.
    ASSERT_EQ(agreements->SetEulaAcceptanceTime(eula_time + 1), 0);
    // The manager still holds eula_time, so a difference of 1 is enough, and the unchanged Orv
    // fact is registered along with the changed one.
    EXPECT_EQ(Register(false), 0) << Trace();
    ASSERT_EQ(agreements->SetOrv(false), 0);
    EXPECT_EQ(Register(false), 0) << Trace();
    // One entry comes from the first call, one from the new time and one from the new answer.
    EXPECT_EQ(manager->registrations, (Names{{"Eula", "Orv"}, {"Eula", "Orv"}, {"Eula", "Orv"}}));
    EXPECT_FALSE(manager->facts["Orv"].accepted);
    EXPECT_EQ(discovery->received.back().orv_agreement, 0u);

    // A manager that cannot give a fact: traced, counted as not registered.
    manager->get_result = oru::codes::access_denied;
    // Counted beforehand so that lines traced by the earlier calls do not matter. One new line is
    // expected although both facts would fail, so the check stops at the first fact it cannot get.
    const std::size_t traced = locator->LinesWith("Error while get acceptance fact").size();
    EXPECT_EQ(Register(false), 0) << Trace();
    EXPECT_EQ(manager->registrations.size(), 4u);
    const std::vector<std::string> lines = locator->LinesWith("Error while get acceptance fact");
    ASSERT_EQ(lines.size(), traced + 1);
    // rfind with position 0 returns 0 just when the line begins with this text.
    EXPECT_EQ(lines.back().rfind("Rpvo\tUpdateProcessor::IsAcceptanceFactsRegistered", 0), 0u)
        << lines.back();
    EXPECT_TRUE(FailureLines().empty());
}

TEST_F(AgreementsRegistrationTest, EveryFailureSignalsOnceAndTracesOnce) {
    struct Case {
        const char* name;
        bool discovery;             // a discovery object in the locator
        oru::ResultCode set_result; // its answer to SetSettings
        oru::ResultCode register_result;
        bool force;
        const char* traced; // a part of the one error line
        std::size_t registrations;
    };
    // The registrations column shows the order of the work: the manager is asked before the
    // discovery object, so a discovery failure leaves 1 registration. In the forced case the facts
    // are already held and the count stays 0.
    const Case cases[] = {
        {"no discovery object", false, 0, 0, false, "iid:4fb6db3f", 1},
        {"discovery refuses", true, oru::codes::access_denied, 0, false, "Failed set discovery settings", 1},
        {"manager refuses", true, 0, oru::codes::access_denied, false,
         "Error while registering acceptance facts", 1},
        {"forced, discovery refuses", true, oru::codes::access_denied, 0, true,
         "Failed set discovery settings", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new locator for each case keeps the discovery object and the error lines of the case
        // before out of this one; the check for exactly one failure line depends on it. The
        // agreements record is then fetched from the new locator.
        StartLocator();
        agreements = Get<IReplivoAgreements>();
        NewDoubles();
        if (c.discovery)
            AddDiscovery();
        discovery->set_result = c.set_result;
        manager->register_result = c.register_result;
        // Both facts are made from the same record that Register reads, so they compare as equal
        // whatever answers and times it holds.
        if (c.force) {
            // The facts are held already, so only the discovery settings are sent.
            manager->facts["Eula"] = licensing_init::MakeEulaFact(agreements.get());
            manager->facts["Orv"] = licensing_init::MakeOrvFact(agreements.get());
        }

        EXPECT_EQ(Register(c.force), 1);
        const std::vector<std::string> lines = FailureLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.traced), std::string::npos) << lines[0];
        EXPECT_EQ(manager->registrations.size(), c.registrations);
        // A failing discovery object after a successful registration leaves the facts registered.
        if (c.registrations && c.register_result == 0) {
            EXPECT_EQ(manager->facts.size(), 2u);
        }
    }
}

TEST_F(AgreementsRegistrationTest, TheStandInModulesKeepTheFactsAcrossRunsAndRecordTheDiscoverySettings) {
    {
        QFile rules(folder.path() + "/rules.xml");
        ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
        rules.write("<rules/>");
    }
    // Two runs over the same Data folder: the first registers, the second finds the facts held and,
    // forced, only sends the discovery settings again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Stands for a restart of the program: the objects are new and the folder stays, so facts
        // found in the second run must have come from the files.
        StartLocator();
        RegisterXmlReaderServices(Locator());
        RegisterAgreementsModule(Locator());
        RegisterOrvModule(Locator());
        licensing_init::SetUpAgreementsManager(Locator(), ToOruString(folder.path()));
        AddOrvConstructorCallers(Locator());
        // The answers and times are not set again here. The recorded time checked at the end is
        // still eula_time, so the agreements record has carried its values over to the new
        // locator.
        agreements = Get<IReplivoAgreements>();
        oru::objptr_t<IAgreementsManager> real = Get<IAgreementsManager>();
        ASSERT_TRUE(real);

        const AcceptanceFact facts[] = {licensing_init::MakeEulaFact(agreements.get()),
                                        licensing_init::MakeOrvFact(agreements.get())};
        // Asked before registering: false in run 0, when the module holds nothing yet, and true in
        // run 1, when it has read back what run 0 left.
        EXPECT_EQ(licensing_init::IsAcceptanceFactsRegistered(Locator(), real.get(), std::begin(facts),
                                                              std::end(facts)),
                  run == 1);
        int failed = 0;
        // Run 1 has to be forced; with the facts held, an unforced call would send no discovery
        // settings and the recorded number would stay at 1.
        licensing_init::RegisterAgreementsInfo(Locator(), real.get(), agreements.get(), run == 1,
                                               [&] { ++failed; });
        EXPECT_EQ(failed, 0);
    }

    // Looking up "fact" gives the first entry, which is Eula because it is registered first.
    const auto kept = Node(OpenFile(DataFolder() + "/agreements.xml"), {"facts"});
    EXPECT_EQ(TextValue(Node(kept, {"fact"}), "name"), "Eula");
    EXPECT_EQ(TextValue(Node(kept, {"fact"}), "time"), std::to_string(eula_time));
    std::uint32_t count = 0;
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->CountNodes(&count), 0);
    // Still two facts after two runs, so the second run added no duplicates.
    EXPECT_EQ(count, 2u);

    const auto sent = Node(OpenFile(DataFolder() + "/orv.xml"), {"discoverySettings"});
    // One sending from each run: the first followed the registration, the second was forced.
    EXPECT_EQ(TextValue(sent, "received"), "2");
    EXPECT_EQ(TextValue(sent, "orvAgreement"), "1");
    EXPECT_EQ(TextValue(sent, "productType"), "98");
    EXPECT_EQ(TextValue(sent, "productVersion"), "4.1.0.474");
    EXPECT_EQ(TextValue(sent, "endpoint"), "https://discovery.replivo.invalid:443/global");
    EXPECT_EQ(TextValue(sent, "flags"), "0");
}

} // namespace
} // namespace bridge_test
