// The bridge's signature services with a generated root as the main root and generated revocation
// containers: the set-up with a container that verifies, the test roots' loading, and the update
// events subscriber handing a delivered container to the revocation provider.
#include "trpc_update_events_subscriber.h"
#include "tvs_services.h"
#include "tvs_trusted_root_provider.h"

#include "../bridge_fixture.h"
#include "signature_files.h"

#include "qplimbcontainer.h"
#include "tvs/itvs_crl_provider.h"
#include "tvs/itvs_service.h"

#include "rtl/exceptions.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using bridge_test::BridgeTest;
using namespace signature_test;

// The tests lay out a data folder on disk, start the locator and signature services over it, and
// judge the outcome by what the services answer and by the lines the recording locator kept. SetUp
// puts the root certificate in place, and SetUpServices then keeps one order: container file,
// locator, trusted root provider, signature services. The update tests pass the UpdateInfo built
// here to a subscriber and compare the bytes of CurrentContainer with the fixture files before and
// after. The subscriber belongs to the fixture and is let go through ReleaseHeld.
updater::UpdateInfo Delivered(const QString& folder) {
    updater::FileInfo file;
    file.filename = u"tvscrl.rdb";
    // Folder and file name travel apart, and the folder carries its closing slash: for "/d" the
    // path is "/d/" and the delivered file is "/d/tvscrl.rdb".
    file.path = ToOruString(folder + QLatin1Char('/'));
    file.status = 1;
    updater::UpdateInfo info;
    info.component = u"TVSCRL";
    info.files.push_back(file);
    return info;
}

class SignatureServicesTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        ::chmod(DataFolder().toLocal8Bit().constData(), 0700);
        // The root must be on disk before a test calls SetUpServices. A fatal assertion inside
        // CopyInto only leaves that helper, but GoogleTest then skips the test body, so no test
        // runs without the root.
        CopyInto(Fixture("pki/root.der"), DataFolder() + QStringLiteral("/TVSROOT/3520p1.cer"));
    }
    void ReleaseHeld() override { subscriber.reset(); }

    // A null container name leaves tvscrl.rdb out of the data folder, which is how tests get
    // services without revocation data.
    void SetUpServices(const char* container) {
        if (container)
            CopyInto(Fixture(container), DataFolder() + QStringLiteral("/tvscrl.rdb"));
        StartLocator();
        RegisterTvsTrustedRootProvider(Locator(), Start());
        SetUpTvsServices(Locator(), Start());
    }
    oru::wstring_t Start() const { return ToOruString(folder.path()); }
    QString HolderPath() const { return folder.path() + QStringLiteral("/tvs_test_roots.json"); }

    // The bytes of the revocation provider's current container.
    QByteArray CurrentContainer() {
        // No provider, a failed call and a null container all come back as an empty array, so
        // callers compare bytes and need no error handling of their own.
        oru::objptr_t<ITvsCrlProvider> provider = Get<ITvsCrlProvider>();
        if (!provider)
            return QByteArray();
        oru::objptr_t<ITvsCrlContainer> container;
        if (oru::Failed(provider->GetCrlContainer(container.put())) || !container)
            return QByteArray();
        const std::uint8_t* begin = nullptr;
        const std::uint8_t* end = nullptr;
        container->GetData(&begin, &end);
        // GetData gives a half-open range inside the container, so the size is end minus begin.
        // The QByteArray constructor copies the bytes, which keeps the result valid after the
        // container reference is dropped on return.
        return QByteArray(reinterpret_cast<const char*>(begin), static_cast<int>(end - begin));
    }

    // Declared before the subscriber, which receives its address. Members are destroyed in reverse
    // order, so the subscriber's reference goes first.
    QPlimbContainer container;
    oru::objptr_t<updater::IUpdateEvents> subscriber;
};

TEST_F(SignatureServicesTest, AContainerThatVerifiesMakesVerifiersThatRequireRevocationData) {
    SetUpServices("revocation/good.rdb");
    EXPECT_EQ(CurrentContainer(), ReadFile(Fixture("revocation/good.rdb")));
    oru::objptr_t<ITvsService> service = Get<ITvsService>();
    ASSERT_TRUE(service);
    oru::objptr_t<ITvsSignatureVerifier> verifier;
    // The flag asks for a verifier that insists on revocation data, so success here shows that the
    // container was accepted as well as stored.
    EXPECT_EQ(service->CreateVerifier(1, RevocationDatabaseIsRequired, verifier.put()), 0);
}

TEST_F(SignatureServicesTest, AFailingTestRootLoaderIsOnlyTraced) {
    SetUpServices("revocation/good.rdb");
    struct Case {
        const char* what;
        QByteArray holder;
    };
    const Case cases[] = {
        {"no signature", QByteArray("{\"version\": {\"major\": 1, \"minor\": 0}}\n")},
        // signed and trusted, but built long before today
        {"outside its build-day window", ReadFile(Fixture("holders/no-roots.json"))},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.holder.isEmpty()) << c.what;
        // Both cases write the same path, and Truncate removes the previous holder completely. The
        // close has to come before the load, because QFile buffers what is written.
        QFile file(HolderPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.holder);
        file.close();
        // Trace lines pile up over the cases, so each case compares with the count taken just
        // before its own load. The pattern ends in "rc = -" and therefore matches negative result
        // codes only.
        const std::size_t before = locator->LinesWith("Rpvo\ttest_root_loader::LoadTestRoots, rc = -").size();
        EXPECT_NO_THROW(LoadTvsTestRoots(Locator(), Start())) << c.what;
        EXPECT_EQ(locator->LinesWith("Rpvo\ttest_root_loader::LoadTestRoots, rc = -").size(), before + 1)
            << c.what;
    }
    EXPECT_TRUE(locator->LinesWith("test TVS roots were successfully set").empty());
    crypto::tvs::RootCertificates roots;
    // The value 5 is a marker: finding it again below shows that the provider leaves the policy
    // alone when it has no test roots.
    std::uint32_t policy = 5;
    ASSERT_EQ(Get<ITvsTestRootProvider>()->GetTestRootCertificates(1, &roots, &policy), 0);
    EXPECT_TRUE(roots.empty());
    EXPECT_EQ(policy, 5u);
}

// The holder is the good one, so the missing container is what makes the load fail. Unlike the
// failures in the previous test, this one reaches the caller as an exception.
TEST_F(SignatureServicesTest, WithoutARevocationContainerAHolderCannotBeChecked) {
    SetUpServices(nullptr);
    QFile file(HolderPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ReadFile(Fixture("holders/good.json")));
    file.close();
    try {
        LoadTvsTestRoots(Locator(), Start());
        FAIL() << "no exception";
    } catch (const oru::SystemException& e) {
        const oru::wstring_t text = oru::ExceptionDisplayText(e);
        // The framework's text is UTF-16, so it is converted with its explicit length before the
        // search.
        const QString shown = QString::fromUtf16(text.data(), static_cast<int>(text.size()));
        EXPECT_TRUE(shown.contains(QStringLiteral("Can't create ITvsSignatureVerifier")))
            << shown.toStdString();
        EXPECT_TRUE(oru::Failed(e.Code()));
    }
}

TEST_F(SignatureServicesTest, ADeliveredContainerIsUsedOnlyAfterItVerifies) {
    SetUpServices("revocation/good.rdb");
    ASSERT_EQ(CurrentContainer(), ReadFile(Fixture("revocation/good.rdb")));
    subscriber = NewTrpcUpdateEventsSubscriber(Locator(), &container);
    const QString delivery = folder.path() + QStringLiteral("/delivery");
    // This has to match the start of the trace line letter for letter, so its spelling follows the
    // code that writes the line.
    const char* context =
        "Rpvo\t`anonymous-namespace'::TrpcUpdateEventsSubsriber::CheckInstalledComponent() ";

    // A container whose database signer may not sign revocation data is refused; the previous stays.
    CopyInto(Fixture("revocation/untrusted.rdb"), delivery + QStringLiteral("/tvscrl.rdb"));
    // The info names only the folder and file, not the contents, so the same object serves for the
    // second delivery once the file has been replaced.
    const updater::UpdateInfo info = Delivered(delivery);
    EXPECT_EQ(subscriber->CheckInstalledComponent(&info), oru::codes::unspecified_error);
    const auto refused = locator->LinesWith(context);
    // Stops the test unless there is exactly one line, since the next check indexes the first
    // element.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("Failed to verify update"), std::string::npos) << refused[0];
    EXPECT_EQ(CurrentContainer(), ReadFile(Fixture("revocation/good.rdb")));

    // A newer container that verifies is in use at once.
    CopyInto(Fixture("revocation/newer.rdb"), delivery + QStringLiteral("/tvscrl.rdb"));
    EXPECT_EQ(subscriber->CheckInstalledComponent(&info), 0);
    // Still the one line from the refusal: a successful check writes nothing under this context.
    EXPECT_EQ(locator->LinesWith(context).size(), 1u);
    EXPECT_EQ(CurrentContainer(), ReadFile(Fixture("revocation/newer.rdb")));
}

TEST_F(SignatureServicesTest, WithoutARevocationProviderADeliveredContainerIsRefused) {
    SetUpServices(nullptr);
    subscriber = NewTrpcUpdateEventsSubscriber(Locator(), &container);
    const QString delivery = folder.path() + QStringLiteral("/delivery");
    // This same container verifies in the other tests, so the refusal comes from the absent
    // revocation provider and not from the file.
    CopyInto(Fixture("revocation/good.rdb"), delivery + QStringLiteral("/tvscrl.rdb"));
    const updater::UpdateInfo info = Delivered(delivery);
    EXPECT_EQ(subscriber->CheckInstalledComponent(&info), oru::codes::unspecified_error);
    EXPECT_EQ(locator->LinesWith("Can't add storage for CLSID_CrlProvider").size(), 1u);
}

} // namespace
