// The update events subscriber against a configuration manager that records its calls, in a locator
// that keeps every trace line.
#include "trpc_update_events_subscriber.h"

#include "../bridge_fixture.h"

#include "configuration/iupdatableconfigmanager.h"
#include "qplimbcontainer.h"

#include "rtl/object_impl.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Drives the subscriber through its update-events interface and judges it by three things: the
// code it returns, the calls that reached the configuration manager, and the lines it traced. The
// fixture puts a recording manager into a container and creates the subscriber on that container
// and a locator. CheckInstalledComponent picks two file paths out of a TRPC component and keeps
// them, and ApplyInstalledComponent later hands the kept paths to the manager, so the order of
// these two calls matters.
class RecordingConfigManager : public IUpdatableConfigManager {
    Q_OBJECT
public:
    bool check(QString configurationPath, QString localizationPath) override {
        // The two paths are joined by a bar, so a call with two empty paths is recorded as "check
        // |" and stays distinct from no call.
        calls << QStringLiteral("check ") + configurationPath + QLatin1Char('|') + localizationPath;
        return checkAnswer;
    }
    bool apply(QString configurationPath, QString localizationPath) override {
        calls << QStringLiteral("apply ") + configurationPath + QLatin1Char('|') + localizationPath;
        return applyAnswer;
    }
    // Leaves no record, so a reset by the subscriber would not show up in the call lists.
    bool reset() override { return false; }

    QStringList calls;
    bool checkAnswer = true;
    bool applyAnswer = true;
};

// The path is a folder and is stored as given. The subscriber puts name and path together itself,
// so a test decides whether the folder ends in a slash.
updater::FileInfo file(const char16_t* name, const char16_t* path, std::uint32_t status) {
    updater::FileInfo info;
    info.filename = name;
    info.path = path;
    info.status = status;
    return info;
}

// Keeps the order of the files, which counts when a name occurs twice.
updater::UpdateInfo component(const char16_t* name, std::initializer_list<updater::FileInfo> files) {
    updater::UpdateInfo info;
    info.component = name;
    for (const updater::FileInfo& f : files)
        info.files.push_back(f);
    return info;
}

// The tests expect this one code for a pair the manager rejects, for a revocation container that
// does not open and for a caught exception.
constexpr oru::ResultCode refused = oru::codes::unspecified_error;

class SubscriberTest : public ::testing::Test {
protected:
    SubscriberTest() {
        manager = new RecordingConfigManager();
        container.registerInstance<IUpdatableConfigManager, RecordingConfigManager>(manager, QString());
        subscriber = NewTrpcUpdateEventsSubscriber(locator.get(), &container);
    }
    // Releases the subscriber in the destructor's body, while the locator and the container it was
    // created with still exist.
    ~SubscriberTest() override { subscriber.reset(); }

    std::unique_ptr<bridge_test::RecordingLocator> locator =
        std::make_unique<bridge_test::RecordingLocator>();
    QPlimbContainer container;
    RecordingConfigManager* manager;
    oru::objptr_t<updater::IUpdateEvents> subscriber;
};

// The component name is compared with case, so "trpc" and "Trpc" answer 0 without a call. The
// manager's false becomes the refused code.
TEST_F(SubscriberTest, ChecksADeliveredConfigurationPairWithTheConfigurationManager) {
    struct Case {
        updater::UpdateInfo info;
        bool checkAnswer;
        oru::ResultCode expected;
        const char* call; // empty: no call
    };
    // Folder and name are joined without adding a separator: "/b" and "locale_products.ini" give
    // "/blocale_products.ini". Files with status 1 or 2 give a path.
    const Case cases[] = {
        {component(u"TRPC",
                   {file(u"updater.xml", u"D:/Prod/Bases/", 1), file(u"locale_products.ini", u"/b", 2)}),
         true, 0, "check D:/Prod/Bases/updater.xml|/blocale_products.ini"},
        {component(u"TRPC", {file(u"updater.xml", u"/a/", 1)}), false, refused, "check /a/updater.xml|"},
        // status 0 and a missing file give empty paths, which the manager lets pass
        {component(u"TRPC", {file(u"updater.xml", u"/a/", 0)}), true, 0, "check |"},
        // the first entry of a name counts
        {component(u"TRPC", {file(u"updater.xml", u"/first/", 0), file(u"updater.xml", u"/second/", 1)}),
         true, 0, "check |"},
        {component(u"trpc", {file(u"updater.xml", u"/a/", 1)}), true, 0, ""},
        {component(u"Trpc", {file(u"updater.xml", u"/a/", 1)}), true, 0, ""},
        {component(u"TVSCRL", {file(u"other.bin", u"/a/", 1)}), true, 0, ""},
        {component(u"HLE", {file(u"updater.xml", u"/a/", 1)}), true, 0, ""},
    };
    for (const Case& c : cases) {
        // All cases share one manager, so calls left from the previous case would break the
        // comparison below.
        manager->calls.clear();
        manager->checkAnswer = c.checkAnswer;
        EXPECT_EQ(subscriber->CheckInstalledComponent(&c.info), c.expected) << c.call;
        EXPECT_EQ(manager->calls,
                  std::string(c.call).empty() ? QStringList() : QStringList{QString::fromUtf8(c.call)});
    }
    EXPECT_TRUE(locator->Lines().empty()); // a refused pair is not traced
    EXPECT_EQ(subscriber->Reserved1(), 0);
}

// The entry has status 0 and is refused all the same, while a TVSCRL component without this file
// answers 0 in the table above.
TEST_F(SubscriberTest, ARevocationContainerThatDoesNotOpenIsRefusedWithOneTraceUnderTheCheck) {
    const updater::UpdateInfo info = component(u"TVSCRL", {file(u"tvscrl.rdb", u"/nonexistent-data/", 0)});
    EXPECT_EQ(subscriber->CheckInstalledComponent(&info), refused);
    const auto lines = locator->LinesWith(
        "Rpvo\t`anonymous-namespace'::TrpcUpdateEventsSubsriber::CheckInstalledComponent() ");
    // Stops the test here when the count is wrong, since the next line reads the first element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Failed to open tvscrl"), std::string::npos) << lines[0];
    EXPECT_EQ(locator->LinesWith("Can't open TVS CRL file").size(), 1u); // the opener's own trace
    EXPECT_EQ(subscriber->ApplyInstalledComponent(&info), 0);
    EXPECT_TRUE(manager->calls.isEmpty());
}

// Apply uses what the last check stored and not the files it is given: the first call passes both
// files, yet the manager receives two empty paths.
TEST_F(SubscriberTest, AppliesThePairOfTheLastCheck) {
    const updater::UpdateInfo info =
        component(u"TRPC", {file(u"updater.xml", u"/a/", 1), file(u"locale_products.ini", u"/b/", 1)});
    EXPECT_EQ(subscriber->ApplyInstalledComponent(&info), 0); // without a check: empty paths
    ASSERT_EQ(subscriber->CheckInstalledComponent(&info), 0);
    EXPECT_EQ(subscriber->ApplyInstalledComponent(&info), 0);
    const updater::UpdateInfo other = component(u"HLE", {});
    EXPECT_EQ(subscriber->ApplyInstalledComponent(&other), 0);
    EXPECT_EQ(manager->calls, (QStringList{QStringLiteral("apply |"),
                                           QStringLiteral("check /a/updater.xml|/b/locale_products.ini"),
                                           QStringLiteral("apply /a/updater.xml|/b/locale_products.ini")}));
    EXPECT_TRUE(locator->Lines().empty());
}

// A false answer from the manager shows in the trace alone. The component needs no files, because
// without a check Apply passes empty paths anyway.
TEST_F(SubscriberTest, AFailedSwitchIsAnswered0AfterTwoErrorLines) {
    manager->applyAnswer = false;
    const updater::UpdateInfo info = component(u"TRPC", {});
    EXPECT_EQ(subscriber->ApplyInstalledComponent(&info), 0);
    EXPECT_EQ(locator->Lines(),
              (std::vector<std::string>{"Rpvo\tReplivo system error occured while applying new config files",
                                        "Rpvo\tReplivo will work with default config files"}));
}

// Creation succeeds with an empty container. The missing manager shows when an operation runs, and
// there the exception is turned into the refused code and one trace line for that operation.
TEST_F(SubscriberTest, NoExceptionLeavesEitherOperation) {
    QPlimbContainer empty;
    oru::objptr_t<updater::IUpdateEvents> orphan = NewTrpcUpdateEventsSubscriber(locator.get(), &empty);
    const updater::UpdateInfo info = component(u"TRPC", {});
    EXPECT_EQ(orphan->CheckInstalledComponent(&info), refused);
    EXPECT_EQ(orphan->ApplyInstalledComponent(&info), refused);
    EXPECT_EQ(
        locator->LinesWith("TrpcUpdateEventsSubsriber::CheckInstalledComponent() std::exception ").size(), 1u)
        << locator->Lines().size();
    EXPECT_EQ(
        locator->LinesWith("TrpcUpdateEventsSubsriber::ApplyInstalledComponent() std::exception ").size(),
        1u);
}

TEST_F(SubscriberTest, IsACountedObjectOfTheUpdateEventsInterface) {
    // The fixture's own subscriber is already counted, so the test compares with this starting
    // value and not with zero.
    const std::int32_t live = oru::ObjectModuleAutoLock::Count();
    oru::objptr_t<updater::IUpdateEvents> another = NewTrpcUpdateEventsSubscriber(locator.get(), &container);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live + 1);
    for (oru::iid_t iid : {oru::iids::object, updater::IUpdateEvents::IID}) {
        void* out = nullptr;
        ASSERT_EQ(another->QueryInterface(iid, &out), 0);
        EXPECT_EQ(out, static_cast<void*>(another.get()));
        // Gives back the reference that the successful query added. Without it the counts of 2 and
        // 1 expected below would be too high.
        another->Release();
    }
    void* out = nullptr;
    EXPECT_EQ(another->QueryInterface(updater::IUpdateEventsSource::IID, &out),
              oru::codes::interface_not_supported);
    // The answer 2 also shows that the rejected query above left no reference behind.
    EXPECT_EQ(another->AddRef(), 2);
    EXPECT_EQ(another->Release(), 1);
    another.reset();
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live);
}

} // namespace

#include "trpc_update_events_subscriber_test.moc"
