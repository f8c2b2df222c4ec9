// The agreements record: defaults on a fresh installation, every setter saved at once into
// "ReplivoAgreements" and read by the next run, one field per setter, and a failed save that keeps
// the old value.
#include "agreements.h"
#include "bridge_fixture.h"

#include "rtl/test_pstorage_provider.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace bridge_test;

// Runs the agreements service against a real locator and a pstor.xml in a temporary folder. Whole
// AgreementsState records are compared, so a setter that also touches a neighbouring field is
// caught. Open starts a new locator and fetches the service, State gathers the getters into one
// record, and FileNode looks at the saved XML without going through the service. A second Open in
// one test stands for the next run of the program: the old locator goes and the file stays.
class AgreementsTest : public BridgeTest {
protected:
    // Called by the base class just before it drops the locator, both on a new start and at the
    // end of a test.
    void ReleaseHeld() override { agreements.reset(); }

    void Open(LocatorOptions options = {}) {
        StartLocator(options);
        agreements = Get<IReplivoAgreements>();
        ASSERT_TRUE(agreements);
    }
    AgreementsState State() {
        AgreementsState s;
        EXPECT_EQ(agreements->GetEula(&s.eula), 0);
        EXPECT_EQ(agreements->GetEulaAcceptanceTime(&s.eulaAcceptanceTime), 0);
        EXPECT_EQ(agreements->GetPrivacyPolicy(&s.privacyPolicy), 0);
        EXPECT_EQ(agreements->GetOrvWasSet(&s.orvWasSet), 0);
        EXPECT_EQ(agreements->GetOrvFactChangeTime(&s.orvFactChangeTime), 0);
        EXPECT_EQ(agreements->GetOrv(&s.orv), 0);
        EXPECT_EQ(agreements->GetAgreementManagerTaskStopTime(&s.agreementManagerTaskStopTime), 0);
        return s;
    }
    // Null when the file or either node is missing. The storage that the provider hands out starts
    // below the first of the two names, which is why the last test opens "ReplivoAgreements"
    // alone.
    oru::objptr_t<oru::IStorage> FileNode() {
        return Node(OpenFile(PstorPath()), {"0xadf6687e", "ReplivoAgreements"});
    }

    oru::objptr_t<IReplivoAgreements> agreements;
};

struct SetterCase {
    const char* name;
    std::function<oru::ResultCode(IReplivoAgreements&)> set;
    std::function<void(AgreementsState&)> expect;
};

// A value must differ from its field's default, or a setter that does nothing would pass. The eula
// time needs more than 32 bits: cut to 32, 0x01d9000000000001 would read back as 1.
const SetterCase setter_cases[] = {
    {"eula", [](IReplivoAgreements& a) { return a.SetEula(true); },
     [](AgreementsState& s) { s.eula = true; }},
    {"eula time", [](IReplivoAgreements& a) { return a.SetEulaAcceptanceTime(0x01d9000000000001); },
     [](AgreementsState& s) { s.eulaAcceptanceTime = 0x01d9000000000001; }},
    {"privacy policy", [](IReplivoAgreements& a) { return a.SetPrivacyPolicy(true); },
     [](AgreementsState& s) { s.privacyPolicy = true; }},
    {"orv was set", [](IReplivoAgreements& a) { return a.SetOrvWasSet(true); },
     [](AgreementsState& s) { s.orvWasSet = true; }},
    {"orv time", [](IReplivoAgreements& a) { return a.SetOrvFactChangeTime(42); },
     [](AgreementsState& s) { s.orvFactChangeTime = 42; }},
    {"orv", [](IReplivoAgreements& a) { return a.SetOrv(true); }, [](AgreementsState& s) { s.orv = true; }},
    {"task stop time", [](IReplivoAgreements& a) { return a.SetAgreementManagerTaskStopTime(7); },
     [](AgreementsState& s) { s.agreementManagerTaskStopTime = 7; }},
};

TEST_F(AgreementsTest, AFreshInstallationHoldsTheDefaults) {
    Open();
    EXPECT_EQ(State(), AgreementsState());
    bool flag = false;
    EXPECT_EQ(agreements->GetOrv(nullptr), oru::codes::invalid_argument);
    EXPECT_EQ(agreements->GetEula(&flag), 0);
}

TEST_F(AgreementsTest, EverySetterChangesItsFieldOnlyAndIsReadByTheNextRun) {
    for (const SetterCase& c : setter_cases) {
        SCOPED_TRACE(c.name);
        // The previous run is shut down before its file is deleted, so nothing it still holds can
        // write the file again.
        ReleaseHeld();
        locator.reset();
        // QFile::remove also returns false when there is no file, as in the first case; only a
        // file that is still there stops the test.
        ASSERT_TRUE(QFile::remove(PstorPath()) || !QFile::exists(PstorPath()));
        Open();
        ASSERT_EQ(c.set(*agreements), 0);
        AgreementsState expected;
        c.expect(expected);
        EXPECT_EQ(State(), expected);
        // The file is kept this time, so the value can only come from what the setter saved.
        Open();
        EXPECT_EQ(State(), expected);
    }
}

TEST_F(AgreementsTest, TheFileHoldsEveryFieldUnderItsKey) {
    Open();
    ASSERT_EQ(agreements->SetOrv(true), 0);
    oru::objptr_t<oru::IStorage> node = FileNode();
    ASSERT_TRUE(node);
    oru::types::variant_t value;
    value.reset(oru::types::vt::boolean);
    ASSERT_EQ(node->GetValue("orv", value, nullptr), 0);
    EXPECT_TRUE(value.as_bool());
    // The answer and whether it was ever given are two calls.
    value.reset(oru::types::vt::boolean);
    ASSERT_EQ(node->GetValue("orvWasSet", value, nullptr), 0);
    EXPECT_FALSE(value.as_bool());
    // None of these fields was set: one setter saves the whole record. The values are not looked
    // at, only that each key can be read.
    for (const char* key : {"eula", "eulaAcceptanceTime", "privacyPolicy", "orvFactChangeTime",
                            "agreementManagerTaskStopTime"}) {
        value.clear();
        EXPECT_EQ(node->GetValue(key, value, nullptr), 0) << key;
    }
}

TEST_F(AgreementsTest, AnUnchangedValueIsSavedAgain) {
    Open();
    ASSERT_EQ(agreements->SetEula(true), 0);
    // With the file gone under the running service, only a real save by the second, equal call can
    // bring the node back.
    ASSERT_TRUE(QFile::remove(PstorPath()));
    ASSERT_EQ(agreements->SetEula(true), 0);
    EXPECT_TRUE(FileNode());
}

TEST_F(AgreementsTest, AFailedSaveKeepsTheOldValue) {
    Open();
    ASSERT_EQ(agreements->SetEula(true), 0);
    Open({/*setData=*/true, /*readOnly=*/true});
    EXPECT_EQ(agreements->SetEula(false), oru::codes::access_denied);
    EXPECT_EQ(agreements->SetOrv(true), oru::codes::access_denied);
    AgreementsState expected;
    expected.eula = true;
    EXPECT_EQ(State(), expected);
    // One line for each of the two refused setters.
    const auto lines = locator->LinesWith("Rpvo\tAgreementsImpl::SetAgreementsStateValue() ");
    EXPECT_EQ(lines.size(), 2u);
    // A writable start reads the file again, which shows that the refused values did not reach it
    // either.
    Open();
    EXPECT_EQ(State(), expected);
}

TEST_F(AgreementsTest, ANodeThatDoesNotReadLeavesNoService) {
    Open();
    ASSERT_EQ(agreements->SetEula(true), 0);
    agreements.reset();
    // "eula" holding text that is no bool.
    oru::objptr_t<oru::IPersistentStorage> storage;
    // The provider's storage is used because OpenFile opens the file read-only.
    ASSERT_EQ(Get<oru_helpers::ITestPStorageProvider>()->GetPersistentStorage(bridge::clsids::agreements,
                                                                              storage.put()),
              0);
    oru::objptr_t<oru::IStorage> node =
        Node(oru::objptr_t<oru::IStorage>(storage.get()), {"ReplivoAgreements"});
    ASSERT_TRUE(node);
    oru::types::variant_t text;
    text.set_wstring(W(u"maybe"));
    ASSERT_EQ(node->SetValue("eula", text, nullptr), 0);
    ASSERT_EQ(storage->Flush(), 0);
    // Node and storage belong to the running locator and must be released before Restart drops it.
    node.reset();
    storage.reset();
    // Restart and not Open, since Open asserts that the service is there.
    Restart();
    oru::ResultCode rc = 0;
    EXPECT_FALSE(Get<IReplivoAgreements>(0, &rc));
    EXPECT_TRUE(oru::Failed(rc));
    EXPECT_EQ(locator->LinesWith("Can not deserialize from node").size(), 1u);
}

} // namespace
