// The signature services set up in a real locator after the file-based trusted-root provider, the
// revocation container's data storage, and the test roots' loading.
#include "tvs_data_storage.h"
#include "tvs_services.h"
#include "tvs_trusted_root_provider.h"

#include "bridge_fixture.h"

#include "tvs/itvs_crl_provider.h"
#include "tvs/itvs_hasher_factory.h"
#include "tvs/itvs_service.h"
#include "tvs/tvs_configurable_provider.h"

#include "rtl/file_io.h"
#include "rtl/locator_controller.h"
#include "rtl/service_holder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using bridge_test::BridgeTest;
using crypto::tvs::RootCertificates;

// Copies the named entry of the built-in table. An unknown name gives an empty array, so a
// mistyped name shows up as a differing comparison and not as an error here.
QByteArray BuiltInRoot(const char* name) {
    std::size_t count = 0;
    const auto* table = crypto::tvs::trusted_root_provider::BuiltInRoots(&count);
    for (std::size_t i = 0; i < count; ++i)
        if (std::string(table[i].name) == name)
            return QByteArray(reinterpret_cast<const char*>(table[i].bytes), static_cast<int>(table[i].size));
    return QByteArray();
}

// Turns a certificate into the type BuiltInRoot() returns, so that the two can be compared
// directly.
QByteArray Bytes(const crypto::tvs::RootCertificate& cert) {
    return QByteArray(reinterpret_cast<const char*>(cert.data()), static_cast<int>(cert.size()));
}

// Each test starts with a root file in place but without a locator. Tests call SetUpServices() for
// the whole set, or StartLocator() alone when the missing provider or services are part of the
// case.
class TvsServicesTest : public BridgeTest {
protected:
    // The file gets the bytes of the built-in root of the same name. It has to exist before the
    // services are used, because the file-based provider reads it from the Data folder. The QFile
    // is closed when it goes out of scope at the end of this method.
    void SetUp() override {
        BridgeTest::SetUp();
        ::chmod(DataFolder().toLocal8Bit().constData(), 0700);
        QDir().mkpath(DataFolder() + QStringLiteral("/TVSROOT"));
        QFile root(DataFolder() + QStringLiteral("/TVSROOT/3520p1.cer"));
        ASSERT_TRUE(root.open(QIODevice::WriteOnly));
        root.write(BuiltInRoot("3520p1"));
    }
    // The order matters: the file-based provider is registered first, so a lookup by interface id
    // finds it before the configurable one, and the signature service, which needs a trusted-root
    // provider in the locator, can be created.
    void SetUpServices() {
        StartLocator();
        RegisterTvsTrustedRootProvider(Locator(), Start());
        SetUpTvsServices(Locator(), Start());
    }
    oru::wstring_t Start() const { return ToOruString(folder.path()); }

    // Asks the locator's controller for the holder registered under the key, so the answer does
    // not depend on calling the service itself. A missing controller, a failed lookup and a null
    // holder all give false.
    bool HasService(std::uint32_t key) {
        oru::objptr_t<oru_helpers::ILocatorController> controller = Get<oru_helpers::ILocatorController>();
        oru::objptr_t<oru_helpers::IServiceHolder> holder;
        return controller && !oru::Failed(controller->GetServiceHolder(key, holder.put())) && holder;
    }
};

TEST_F(TvsServicesTest, WithoutARevocationContainerThreeServicesAreThere) {
    SetUpServices();
    EXPECT_TRUE(HasService(tvs_services::hasher_factory));
    EXPECT_TRUE(HasService(tvs_services::configurable_provider));
    EXPECT_TRUE(HasService(tvs_services::tvs_service));
    EXPECT_FALSE(HasService(tvs_services::crl_provider));
    // The missing container is traced once and costs only the revocation provider; the other three
    // services are still set up.
    EXPECT_EQ(locator->LinesWith("Can't open TVS CRL file").size(), 1u);

    // A lookup by interface id alone gets the file-based provider; the configurable one answers its
    // class id with the built-in root its settings name for trust class 1.
    oru::objptr_t<ITvsTrustedRootProvider> byId = Get<ITvsTrustedRootProvider>();
    oru::objptr_t<ITvsTrustedRootProvider> fileBased =
        Get<ITvsTrustedRootProvider>(product_platform::TvsTrustedRootProvider::clsid);
    oru::objptr_t<ITvsTrustedRootProvider> configurable =
        Get<ITvsTrustedRootProvider>(tvs_services::configurable_provider);
    // All three pointers are checked together before the comparisons below, since two null
    // pointers would compare equal.
    ASSERT_TRUE(byId && fileBased && configurable);
    EXPECT_EQ(byId.get(), fileBased.get());
    EXPECT_NE(configurable.get(), fileBased.get());
    RootCertificates roots;
    ASSERT_EQ(configurable->GetTrustedRootCertificates(1, &roots), 0);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(Bytes(roots[0]), BuiltInRoot("3520p1"));
    // A class without configured roots is an error for this provider, while the file-based one
    // answers success with nothing added for a class that has no roots.
    EXPECT_EQ(configurable->GetTrustedRootCertificates(5, &roots), oru::codes::not_found);

    oru::objptr_t<ITvsHasherFactory> hashers = Get<ITvsHasherFactory>();
    ASSERT_TRUE(hashers);
    oru::objptr_t<ITvsHasher> hasher;
    ASSERT_EQ(hashers->CreateHasher(tvsGost3411_2012_256, hasher.put()), 0);
    // The digest length is counted in bytes: 256 bits / 8 = 32.
    EXPECT_EQ(hasher->GetDigestLength(), 32u);

    // The service trusts the file-based provider's root; without a revocation provider only a verifier
    // that does not require revocation data can be made.
    oru::objptr_t<ITvsService> service = Get<ITvsService>();
    ASSERT_TRUE(service);
    oru::objptr_t<ITvsSignatureVerifier> verifier;
    EXPECT_EQ(service->CreateVerifier(1, RevocationDatabaseIsOptional, verifier.put()), 0);
    oru::objptr_t<ITvsSignatureVerifier> required;
    // Only failure is checked, not a particular code, so the test does not depend on which step of
    // the creation reports it.
    EXPECT_TRUE(oru::Failed(service->CreateVerifier(1, RevocationDatabaseIsRequired, required.put())));
}

TEST_F(TvsServicesTest, ARevocationContainerThatOpensGetsItsProvider) {
    QFile container(DataFolder() + QStringLiteral("/tvscrl.rdb"));
    ASSERT_TRUE(container.open(QIODevice::WriteOnly));
    // Plain text is enough, because setting up the provider needs a container that opens, not one
    // with valid content.
    container.write("not verified before the provider is made");
    // Closing writes out the buffered text before the services open the same path.
    container.close();
    SetUpServices();
    EXPECT_TRUE(HasService(tvs_services::crl_provider));
    EXPECT_TRUE(HasService(tvs_services::tvs_service));
    EXPECT_TRUE(locator->LinesWith("Can't open TVS CRL file").empty());
}

// The template argument fixes the class a creator serves, and the class id passed at run time must
// equal it. The first call asks the service's creator for a hasher factory and is refused; the
// second asks the matching creator and succeeds.
TEST_F(TvsServicesTest, CreatorsServeOnlyTheirOwnClass) {
    StartLocator();
    oru::CreationParameters parameters;
    parameters.locator = Locator();
    oru::IObject* object = nullptr;
    EXPECT_EQ(tvs_services::TvsObjectCreator<tvs_services::tvs_service>(tvs_services::hasher_factory,
                                                                        &parameters, &object),
              oru::codes::class_not_found);
    EXPECT_EQ(tvs_services::TvsObjectCreator<tvs_services::hasher_factory>(tvs_services::hasher_factory,
                                                                           &parameters, &object),
              0);
    ASSERT_NE(object, nullptr);
    // The creator returns a counted reference through a raw pointer, so the test has to release
    // it.
    object->Release();
    // The service needs a trusted-root provider in the locator; the failure is the creation's code,
    // traced under "oruCreateObject: ".
    object = nullptr;
    EXPECT_TRUE(oru::Failed(tvs_services::TvsObjectCreator<tvs_services::tvs_service>(
        tvs_services::tvs_service, &parameters, &object)));
    // The pointer was set to null before the call, so this shows that a failed creation hands out
    // no object.
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(locator->LinesWith("oruCreateObject: ").empty());
}

TEST_F(TvsServicesTest, TheDataStorageServesOnlyTheContainerForReading) {
    const QString path = DataFolder() + QStringLiteral("/tvscrl.rdb");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    StartLocator();
    oru::objptr_t<oru::IIO> stream;
    ASSERT_TRUE(OpenTvsCrlFile(Locator(), ToOruString(DataFolder()), stream.put()));
    // The storage is built over the stream that is already open, so its OpenStream() calls below
    // hand out that stream and do not open the path again.
    const oru::objptr_t<storage::IDataStorage> storage = NewTvsDataStorage(stream.get());

    oru::objptr_t<oru::IIO> first;
    ASSERT_EQ(storage->OpenStream(u"tvscrl.rdb", 0, first.put()), 0);
    char buffer[4];
    std::uint32_t read = 0;
    // Reading 4 of the 10 bytes moves the position to 4; without this the position check after the
    // second open would pass even if nothing were rewound.
    ASSERT_EQ(first->Read(buffer, 4, &read), 0);
    oru::objptr_t<oru::IIO> second;
    ASSERT_EQ(storage->OpenStream(u"tvscrl.rdb", 0, second.put()), 0);
    // Both opens return one shared stream. A second open therefore also moves the position for
    // whoever still holds the first, and two readers can't work independently.
    EXPECT_EQ(first.get(), second.get());
    // The start value 99 makes sure that the 0 below was written by GetPosition().
    std::uint64_t position = 99;
    ASSERT_EQ(second->GetPosition(&position), 0);
    EXPECT_EQ(position, 0u); // rewound each time

    // A raw pointer is enough because each of the next three opens must fail; that it is still
    // null afterwards shows there is nothing to release.
    oru::IIO* none = nullptr;
    // The name must match exactly, including case.
    EXPECT_EQ(storage->OpenStream(u"TVSCRL.RDB", 0, &none), oru::codes::not_found);
    EXPECT_EQ(storage->OpenStream(u"other", 0, &none), oru::codes::not_found);
    // The right name with a second argument of 1 instead of 0 is refused as access, not as a
    // missing item.
    EXPECT_EQ(storage->OpenStream(u"tvscrl.rdb", 1, &none), oru::codes::access_denied);
    EXPECT_EQ(none, nullptr);
    std::uint32_t count = 0;
    oru::basic_string_t<char16_t> name;
    // Operations that would change the storage answer access_denied, while listing its items is
    // not_implemented, so callers can tell a refusal from an absent feature.
    EXPECT_EQ(storage->DeleteItem(u"tvscrl.rdb"), oru::codes::access_denied);
    EXPECT_EQ(storage->RenameItem(u"tvscrl.rdb", u"x"), oru::codes::access_denied);
    EXPECT_EQ(storage->GetItemCount(&count), oru::codes::not_implemented);
    EXPECT_EQ(storage->GetItemName(0, &name), oru::codes::not_implemented);
    EXPECT_EQ(storage->Commit(), oru::codes::access_denied);

    oru::objptr_t<oru::IIO> missing;
    // The start folder itself holds no container. The single trace line counted below also proves
    // that the successful open above traced nothing.
    EXPECT_FALSE(OpenTvsCrlFile(Locator(), ToOruString(folder.path()), missing.put()));
    EXPECT_EQ(locator->LinesWith("Can't open TVS CRL file").size(), 1u);
}

TEST_F(TvsServicesTest, WithoutATestRootHolderNothingIsLoaded) {
    SetUpServices();
    // The call returns nothing, so the trace is the only sign of its outcome: one line for the
    // missing container and none for success.
    LoadTvsTestRoots(Locator(), Start());
    EXPECT_EQ(locator->LinesWith("Rpvo\tTVS roots container not found").size(), 1u);
    EXPECT_TRUE(locator->LinesWith("test TVS roots were successfully set").empty());
}

} // namespace
