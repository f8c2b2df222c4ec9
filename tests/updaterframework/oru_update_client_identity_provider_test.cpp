// The update-client identity and the updateable categories: the identity record built from the
// machine identifier and copied through the description the engine registers, and the three
// categories appended to the caller's list.
#include "bridge_fixture.h"
#include "ireplivo_bl_globals.h"
#include "oru_categories_provider.h"
#include "oru_update_client_identity_provider.h"
#include "test_factory.h"

#include "app_core/updatable_categories.h"
#include "rtl/struct_meta_info.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace bridge_test;
using app_core::service_manager::IUpdatableCategoriesInfoProvider;
using app_core::service_manager::UpdatableCategory;
using updater::UpdateClientIdentityInfo;

// The record description that the engine's module registers, here the test's own.
const oru::SerObjDescriptorImpl<UpdateClientIdentityInfo> identity_descriptor;
// The list holds nothing but its end mark, and the copied records still have to compare equal, so
// the copy cannot depend on listed fields.
const oru::SerFieldInfo identity_fields[] = {oru::ser_fields_end};
// Tests compare the address of this description with the one a holder reports, so there must be
// exactly one, and it must outlive every holder that points to it.
const oru::StructMetaInfo identity_meta = {updater::update_client_identity_info_struct_id,
                                           "UpdateClientIdentityInfo", sizeof(UpdateClientIdentityInfo),
                                           identity_fields, &identity_descriptor};

// Gives the provider under test the one description it needs. An unknown id answers not_found and
// leaves the output as it was.
class IdentityDescriptionProvider : public oru::IStructMetaInfoProvider {
public:
    using interfaces = oru::interface_list<oru::IStructMetaInfoProvider>;

    oru::ResultCode GetStructCount(std::uint32_t* count) override {
        *count = 1;
        return 0;
    }
    oru::ResultCode GetStructMetaInfo(std::uint32_t id, const oru::StructMetaInfo** meta) override {
        if (id != identity_meta.struct_id)
            return oru::codes::not_found;
        *meta = &identity_meta;
        return 0;
    }

protected:
    ~IdentityDescriptionProvider() = default;
};

// SetUp() starts a locator and registers the identity provider, but not the record description. A
// test that needs a record calls RegisterDescription() first, which leaves the failure without it
// testable.
class IdentityTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        StartLocator();
        identity = Register(bridge::NewOruUpdateClientIdentityProvider(Locator()),
                            bridge::clsids::client_identity_provider,
                            bridge::service_iids::client_identity_provider);
    }
    void ReleaseHeld() override { identity.reset(); }

    // The array is taken by reference so that its length is deduced for Ids(). The object is
    // returned for the caller to hold. The check is an EXPECT because ASSERT works only in
    // functions that return void.
    template <std::size_t N>
    oru::objptr_t<oru::IObject> Register(oru::objptr_t<oru::IObject> object, oru::clsid_t clsid,
                                         const std::uint32_t (&iids)[N]) {
        EXPECT_EQ(oru_helpers::AddServices(Locator(), clsid, Ids(iids), object.get()), 0);
        return object;
    }
    void RegisterDescription() {
        constexpr oru::clsid_t provider_clsid = 0x7e570010;
        // Two steps are needed: the factory says how to create the class, and the service entry
        // says which interface leads to it.
        ASSERT_EQ(
            oru_helpers::AddClassFactory(Locator(), provider_clsid,
                                         &tl_service_test::TestFactory<IdentityDescriptionProvider>::Get),
            0);
        ASSERT_EQ(
            oru_helpers::AddServices(Locator(), provider_clsid, Ids({oru::IStructMetaInfoProvider::IID})), 0);
    }

    oru::objptr_t<oru::IObject> identity;
};

TEST_F(IdentityTest, TheRecordCarriesTheProductTheMachineAndTheVersion) {
    // This has to come before the call, since the record is copied through the description found
    // at the locator.
    RegisterDescription();
    oru::objptr_t<updater::IUpdateClientIdentityProvider> provider =
        Get<updater::IUpdateClientIdentityProvider>();
    ASSERT_TRUE(provider);
    oru::anyptr_t first;
    ASSERT_EQ(provider->GetIdentityInfo(&first), 0);
    ASSERT_FALSE(first.empty());
    // The same address proves that the description came from the provider registered above.
    EXPECT_EQ(first.meta(), &identity_meta);
    const auto& record = *static_cast<const UpdateClientIdentityInfo*>(first.get());
    EXPECT_EQ(record.product_id, 1489u);
    EXPECT_EQ(record.product_byte, 0xFF);
    // The identifier differs from machine to machine, so it is read from the same source and not
    // compared with a constant.
    std::uint8_t pcid[pcid_size] = {};
    ASSERT_EQ(Get<IReplivoBlGlobals>()->GetPcid(pcid), 0);
    EXPECT_EQ(std::memcmp(record.pcid, pcid, pcid_size), 0);
    EXPECT_EQ(record.version_major, 4u);
    EXPECT_EQ(record.version_minor, 1u);
    EXPECT_EQ(record.version_build, 0u);
    EXPECT_EQ(record.version_revision, 474u);
    // The length compared is that of identity_fixed_words, so the record's array must hold at
    // least as many words.
    EXPECT_TRUE(
        std::equal(std::begin(identity_fixed_words), std::end(identity_fixed_words), record.fixed_words));

    // A second call gives an equal record in a new copy; the holder's old copy goes.
    oru::anyptr_t second;
    ASSERT_EQ(provider->GetIdentityInfo(&second), 0);
    // Both copies are alive here, so different addresses mean that the calls share no record. The
    // call after this one writes into a holder that is already filled.
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(*static_cast<const UpdateClientIdentityInfo*>(second.get()), record);
    ASSERT_EQ(provider->GetIdentityInfo(&second), 0);
    EXPECT_FALSE(second.empty());
    first.Reset();
    second.Reset();
}

TEST_F(IdentityTest, WithoutTheEnginesDescriptionTheHolderKeepsWhatItHeld) {
    oru::objptr_t<updater::IUpdateClientIdentityProvider> provider =
        Get<updater::IUpdateClientIdentityProvider>();
    const UpdateClientIdentityInfo earlier;
    // The holder starts with a record, because an empty one could not show whether a failing call
    // clears or replaces its content. The unchanged address below shows that it does neither.
    oru::anyptr_t held = oru::anyptr_t::MakeCopy(&earlier, &identity_meta,
                                                 oru::GetInterface<oru::IAllocator>(Locator()).get());
    void* const before = held.get();
    EXPECT_EQ(provider->GetIdentityInfo(&held), oru::codes::not_found);
    EXPECT_EQ(held.get(), before);
    held.Reset();
    const auto lines = locator->LinesWith("Rpvo\tOruUpdateClientIdentityProvider::GetIdentityInfo() ");
    // The null call comes after the lines were collected, so it has no part in this count.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("This structure is not registered at meta info provider"), std::string::npos)
        << lines[0];
    EXPECT_EQ(provider->GetIdentityInfo(nullptr), oru::codes::invalid_argument);
}

TEST_F(IdentityTest, WithoutTheMachineIdentifierTheCallFailsWithTheLookupsCode) {
    // The provider made with the old locator is released before that locator is replaced. The new
    // one is bare: it never goes through StartLocator(), so the machine identifier cannot be
    // looked up, and the lookup's own code has to come back.
    ReleaseHeld();
    locator = std::make_unique<RecordingLocator>();
    identity =
        Register(bridge::NewOruUpdateClientIdentityProvider(Locator()),
                 bridge::clsids::client_identity_provider, bridge::service_iids::client_identity_provider);
    oru::anyptr_t held;
    EXPECT_EQ(Get<updater::IUpdateClientIdentityProvider>()->GetIdentityInfo(&held),
              oru::codes::interface_not_supported);
    EXPECT_EQ(locator->LinesWith("Can't access bl globals").size(), 1u);
}

TEST_F(IdentityTest, AnswersOnlyItsInterface) {
    void* out = nullptr;
    ASSERT_EQ(identity->QueryInterface(updater::IUpdateClientIdentityProvider::IID, &out), 0);
    // A successful query adds a reference, which must be returned or the provider would outlive
    // the test.
    static_cast<oru::IObject*>(out)->Release();
    EXPECT_EQ(identity->QueryInterface(IUpdatableCategoriesInfoProvider::IID, &out),
              oru::codes::interface_not_supported);
    // A null locator is refused at creation, by an exception, and not at the first call.
    EXPECT_THROW(bridge::NewOruUpdateClientIdentityProvider(nullptr), oru::GetInterfaceException);
}

std::string Text(const oru::string_t& s) {
    // The size is passed along, so a zero byte inside the text would not cut the comparison short.
    return std::string(s.c_str(), s.size());
}

TEST(OruUpdateableCategoriesProvider, AppendsTheThreeCategoriesToTheCallersList) {
    // The provider is made without a locator, so this test needs no fixture. It only compares
    // object counts from before and after.
    const std::int32_t live = oru::ObjectModuleAutoLock::Count();
    oru::objptr_t<oru::IObject> object = bridge::NewOruUpdateableCategoriesProvider();
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live + 1);
    oru::objptr_t<IUpdatableCategoriesInfoProvider> provider;
    ASSERT_EQ(oru::QueryInterface(object.get(), provider), 0);

    oru::types::vector_t<UpdatableCategory> categories;
    // An entry put in first shows that the call appends: it must stay at index 0, and the new ones
    // are read from i + 1.
    UpdatableCategory earlier;
    earlier.name = oru::string_t("Earlier");
    categories.push_back(earlier);
    ASSERT_EQ(provider->GetCategories(&categories), 0);
    ASSERT_EQ(categories.size(), 4u);
    EXPECT_EQ(Text(categories[0].name), "Earlier");
    const char* names[] = {"Updater", "TVSCRL", "TRPC"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const UpdatableCategory& c = categories[i + 1];
        EXPECT_EQ(Text(c.name), names[i]);
        // Each category lists a single component with the category's own name.
        ASSERT_EQ(c.components.size(), 1u);
        EXPECT_EQ(Text(c.components[0]), names[i]);
        EXPECT_EQ(c.value, 0u);
        EXPECT_TRUE(c.text.empty());
    }
    // A second call does not look for entries that are already there: 4 + 3 gives 7.
    ASSERT_EQ(provider->GetCategories(&categories), 0);
    EXPECT_EQ(categories.size(), 7u);
    EXPECT_EQ(provider->GetCategories(nullptr), oru::codes::invalid_argument);

    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(updater::IUpdateClientIdentityProvider::IID, &out),
              oru::codes::interface_not_supported);
    // The two pointers hold separate references to one object, so the count drops only when both
    // are gone.
    provider.reset();
    object.reset();
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), live);
}

} // namespace
