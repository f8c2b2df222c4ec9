// The structure meta-information registry of tl_service: providers registered through the
// framework's service registration, and lookups through the registry and oru::GetStructMetaInfo.
#include "base_services_fixture.h"
#include "test_factory.h"

#include "rtl/provider_registration.h"
#include "rtl/struct_meta_info.h"
#include "updater/update_info.h"

#include <gtest/gtest.h>

namespace {

// Ties together the two calls in RegisterProvider: the factory is added under this id, and the
// service entry names the same id, so the provider can be created from it.
constexpr oru::clsid_t provider_clsid = 0x7e570001;

// Describes the two update records.
class UpdateRecordsProvider : public oru::IStructMetaInfoProvider {
public:
    using interfaces = oru::interface_list<oru::IStructMetaInfoProvider>;

    // The number must agree with the list of records that GetStructMetaInfo walks.
    oru::ResultCode GetStructCount(std::uint32_t* count) override {
        *count = 2;
        return 0;
    }
    // Compares the id with each known record and hands out a pointer to the static description
    // itself. For an unknown id, meta is left as it was.
    oru::ResultCode GetStructMetaInfo(std::uint32_t id, const oru::StructMetaInfo** meta) override {
        for (const oru::StructMetaInfo* known :
             {updater::file_info_meta_info_ptr, updater::update_info_meta_info_ptr})
            if (known->struct_id == id) {
                *meta = known;
                return 0;
            }
        return oru::codes::not_found;
    }

protected:
    ~UpdateRecordsProvider() = default;
};

class StructMetaInfoRegistryTest : public tl_service_test::BaseServices {
protected:
    void SetUp() override {
        Register(0xd7f83506, {0xa53230cb, 0xfe7da4e6, 0x9f0effd8},
                 "oru.services.GlobalStructMetaInfoRegistry");
    }
    // Adds the provider the way a module would: first its factory, then the interface it serves.
    // The assertions in this helper end only the helper, not the test that calls it.
    void RegisterProvider() {
        ASSERT_EQ(oru_helpers::AddClassFactory(Locator(), provider_clsid,
                                               &tl_service_test::TestFactory<UpdateRecordsProvider>::Get),
                  0);
        oru::types::vector_t<std::uint32_t> ids;
        ids.push_back(oru::IStructMetaInfoProvider::IID);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), provider_clsid, ids), 0);
    }
};

// The pointers are compared, not the contents: a lookup must lead to the very description the
// provider gave, by either route. The closing check tells registry and provider apart by their
// answers, since the provider's own GetStructCount would write through the null pointer instead of
// answering not_implemented.
TEST_F(StructMetaInfoRegistryTest, FindsWhatARegisteredProviderDescribes) {
    RegisterProvider();
    EXPECT_EQ(oru::GetStructMetaInfo(Locator(), 0x224bc44f), &updater::file_info_meta_info);
    EXPECT_EQ(oru::GetStructMetaInfo(Locator(), updater::update_info_struct_id),
              &updater::update_info_meta_info);
    const oru::StructMetaInfo* meta = nullptr;
    ASSERT_EQ(Get<oru::IStructMetaInfoRegistry>()->FindStructMetaInfo(0x224bc44f, &meta), 0);
    EXPECT_EQ(meta, &updater::file_info_meta_info);
    // The provider became no service of its own: the id leads to the registry.
    EXPECT_EQ(Get<oru::IStructMetaInfoProvider>()->GetStructCount(nullptr), oru::codes::not_implemented);
}

// The two routes report the same miss differently: the registry returns not_found and leaves the
// throwing to oru::GetStructMetaInfo, whose exception carries that code.
TEST_F(StructMetaInfoRegistryTest, AnUnknownIdIsNotRegistered) {
    RegisterProvider();
    const oru::StructMetaInfo* meta = nullptr;
    EXPECT_EQ(Get<oru::IStructMetaInfoRegistry>()->FindStructMetaInfo(0x43fff608, &meta),
              oru::codes::not_found);
    try {
        oru::GetStructMetaInfo(Locator(), 0x43fff608);
        // Reached only if the call above returned, which would mean that an unknown id was taken
        // for a known one.
        FAIL() << "no exception";
    } catch (const oru::InvalidResultException& e) {
        EXPECT_EQ(e.Line(), 43);
        EXPECT_EQ(e.Code(), oru::codes::not_found);
    }
}

TEST_F(StructMetaInfoRegistryTest, RegistrationRefusesNullAndRepeats) {
    auto registration = Get<oru_helpers::IMetaInfoProviderRegistration>();
    EXPECT_EQ(registration->RegisterProvider(nullptr), oru::codes::invalid_argument);
    // The test owns this reference until the Release below. The second registration of the same
    // pointer answers false_result, which reports a repeat and not a failure.
    auto* provider = oru::Object<UpdateRecordsProvider>::New(nullptr);
    EXPECT_EQ(registration->RegisterProvider(provider), 0);
    EXPECT_EQ(registration->RegisterProvider(provider), oru::codes::false_result);
    provider->Release();
    // The registry keeps its own reference.
    EXPECT_EQ(oru::GetStructMetaInfo(Locator(), 0x224bc44f), &updater::file_info_meta_info);
    // The registry is not a provider of itself.
    EXPECT_EQ(registration->RegisterProvider(Get<oru::IStructMetaInfoProvider>().get()),
              oru::codes::invalid_argument);
}

} // namespace
