/*
 * Checks the functions that add services, class factories and per-service settings to a locator. A
 * class that lists the provider id takes a path of its own: if the meta-information registry is
 * already a service, the class is built through its factory and handed to that registry, and it
 * becomes an ordinary service if the registry refuses. The doubles supply the provider and the
 * registry's answers, and the tests then compare what the registry received with what the locator
 * can still find.
 */
#include "util/service_registration.h"

#include "rtl/provider_registration.h"

#include "locator_fixture.h"
#include "service_fakes.h"

#include <gtest/gtest.h>

namespace {

using namespace oru_test;

// The global structure meta-information registry of the base services, as a test double.
class FakeMetaRegistry : public oru_helpers::IMetaInfoProviderRegistration {
public:
    using interfaces = oru::interface_list<oru_helpers::IMetaInfoProviderRegistration>;
    // The provider is recorded before the answer is chosen, so providers.size() counts refused
    // calls as well. Answers are used up from the front.
    oru::ResultCode RegisterProvider(oru::IObject* provider) override {
        providers.emplace_back(provider);
        if (answers.empty())
            return 0;
        const oru::ResultCode answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // Holds a reference to each provider, so they live as long as the registry does.
    std::vector<oru::objptr_t<oru::IObject>> providers;
    std::vector<oru::ResultCode> answers; // the next answers of RegisterProvider (then 0)
};

struct IMetaProvider : oru::IObject {
    static constexpr oru::iid_t IID = oru_helpers::meta_info_provider_iid;
};
struct MetaProvider : IMetaProvider {
    using interfaces = oru::interface_list<IMetaProvider>;
};
class MetaProviderFactory : public oru::IObjectFactory {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory>;
    // QueryInterface adds the caller's reference and Release drops the one from New. If the
    // interface is refused, that Release destroys the object and nothing leaks.
    oru::ResultCode CreateInstance(oru::IServiceLocator*, oru::iid_t iid, void** out) override {
        auto* object = oru::Object<MetaProvider>::New(nullptr);
        const auto rc = object->QueryInterface(iid, out);
        object->Release();
        return rc;
    }
};
// Each call hands out a new factory along with the reference from New, which the caller then owns.
oru::ResultCode GetMetaProviderFactory(oru::IServiceLocator*, oru::clsid_t, oru::IObjectFactory** out) {
    *out = oru::Object<MetaProviderFactory>::New(nullptr);
    return 0;
}

constexpr oru::clsid_t provider_class = 0x8001;

TEST(ServiceRegistration, AProviderClassGoesToItsRegistryInsteadOfTheServices) {
    LocatorFixture fixture;
    auto* loc = fixture.Locator();
    ASSERT_EQ(oru_helpers::AddClassFactory(loc, provider_class, &GetMetaProviderFactory), 0);
    // Without the registry the class is registered as an ordinary service.
    ASSERT_EQ(oru_helpers::AddServices(loc, provider_class, Ids({0x1234, IMetaProvider::IID})), 0);
    EXPECT_TRUE(Get<IMetaProvider>(loc, provider_class));
    // Clears the ordinary registration; otherwise the lookup at the end would find this holder and
    // prove nothing about the second AddServices.
    ASSERT_EQ(fixture.locator->RemoveServices(provider_class), 0);

    auto* registry = oru::Object<FakeMetaRegistry>::New(nullptr);
    // The registry itself lists the provider id too, and still registers as a service.
    ASSERT_EQ(oru_helpers::AddServices(
                  loc, oru_helpers::struct_meta_info_registry_clsid,
                  Ids({IMetaProvider::IID, 0xfe7da4e6, oru_helpers::IMetaInfoProviderRegistration::IID}),
                  static_cast<oru_helpers::IMetaInfoProviderRegistration*>(registry)),
              0);
    ASSERT_EQ(oru_helpers::AddServices(loc, provider_class, Ids({0x1234, IMetaProvider::IID})), 0);
    // One provider, because one of the two listed ids is the provider id; 0x1234 causes no call.
    ASSERT_EQ(registry->providers.size(), 1u);
    oru::ResultCode rc;
    EXPECT_FALSE(Get<IMetaProvider>(loc, provider_class, &rc)); // no service holder for the class
    EXPECT_EQ(rc, oru::codes::interface_not_supported);
    registry->Release();
}

// RegisterProvider is called once for each time the provider id is listed, so two zeros mean two
// calls and no service. With 0 and then not_found there are also two calls, but the class becomes
// a service too, although the registry already keeps the first provider.
TEST(ServiceRegistration, TheProviderWalkStopsAtTheFirstFailedRegistration) {
    // The class lists the provider id twice; the registry answers each registration in turn.
    const struct {
        const char* name;
        std::vector<oru::ResultCode> answers;
        std::size_t registrations;
        bool service;
    } cases[] = {
        {"both registered", {0, 0}, 2, false},
        {"first refused as not found", {oru::codes::not_found, 0}, 1, true},
        {"first refused", {oru::codes::access_denied, 0}, 1, true},
        {"second refused", {0, oru::codes::not_found}, 2, true},
    };
    for (const auto& c : cases) {
        LocatorFixture fixture;
        auto* loc = fixture.Locator();
        ASSERT_EQ(oru_helpers::AddClassFactory(loc, provider_class, &GetMetaProviderFactory), 0);
        auto* registry = oru::Object<FakeMetaRegistry>::New(nullptr);
        // Registering the registry itself uses up none of these answers, as its ids do not include
        // the provider id.
        registry->answers = c.answers;
        ASSERT_EQ(
            oru_helpers::AddServices(loc, oru_helpers::struct_meta_info_registry_clsid,
                                     Ids({oru_helpers::IMetaInfoProviderRegistration::IID}),
                                     static_cast<oru_helpers::IMetaInfoProviderRegistration*>(registry)),
            0);
        // The result is 0 in all four cases: a refusal by the registry leads to an ordinary
        // service and is not reported to the caller.
        ASSERT_EQ(
            oru_helpers::AddServices(loc, provider_class, Ids({IMetaProvider::IID, IMetaProvider::IID})), 0)
            << c.name;
        EXPECT_EQ(registry->providers.size(), c.registrations) << c.name;
        EXPECT_EQ(static_cast<bool>(Get<IMetaProvider>(loc, provider_class)), c.service) << c.name;
        registry->Release();
    }
}

TEST(ServiceRegistration, KeysNamesAndRegistrationResults) {
    LocatorFixture fixture;
    auto* loc = fixture.Locator();
    ASSERT_EQ(oru_helpers::AddServices(loc, 0x8101, Ids({0x9001}), nullptr, 0, "svc.Name"), 0);
    oru::objptr_t<oru_helpers::IServiceHolder> holder;
    ASSERT_EQ(fixture.locator->GetServiceHolder(0x8101, holder.put()), 0); // key 0: the class id
    EXPECT_EQ(std::string(holder->GetName()->data()), "svc.Name");
    EXPECT_EQ(holder->GetServiceKey(), 0x8101u);

    // The service was registered before its class had a factory, so the two can be added in either
    // order.
    EXPECT_EQ(oru_helpers::AddClassFactory(loc, 0x8101, &GetMetaProviderFactory), 0);
    EXPECT_EQ(oru_helpers::AddClassFactory(loc, 0x8101, &GetMetaProviderFactory), oru::codes::false_result);

    const auto deps = Ids({1});
    const oru::string_t prefix("P");
    const struct {
        const char* name;
        std::uint32_t key;
        oru::ResultCode first, second;
    } cases[] = {{"registered", 0x8101, 0, oru::codes::false_result},
                 {"unknown key", 0x8102, oru::codes::not_found, oru::codes::not_found}};
    // Dependencies and prefix keep their first value, so a repeat on a known key gives
    // false_result. An unknown key gives not_found both times, since there is no holder to store
    // anything in.
    for (const auto& c : cases) {
        EXPECT_EQ(oru_helpers::AddServiceDepends(loc, c.key, deps), c.first) << c.name;
        EXPECT_EQ(oru_helpers::AddServiceDepends(loc, c.key, deps), c.second) << c.name;
        EXPECT_EQ(oru_helpers::AddServiceTracePrefix(loc, c.key, prefix), c.first) << c.name;
        EXPECT_EQ(oru_helpers::AddServiceTracePrefix(loc, c.key, prefix), c.second) << c.name;
        // A null constructor caller is accepted for a known key; the key alone decides the result
        // here.
        EXPECT_EQ(oru_helpers::AddClassConstructor(loc, c.key, nullptr),
                  c.key == 0x8101 ? 0 : oru::codes::not_found)
            << c.name;
    }
}

// ServicesLocator::GetInterface does not know ILocatorController, and the helpers return the same
// code it gives for an unknown id.
TEST(ServiceRegistration, ALocatorWithoutAControllerRegistersNothing) {
    ServicesLocator plain; // answers only the allocator, the tracer and a registry
    EXPECT_EQ(oru_helpers::AddServices(&plain, 0x8201, Ids({0x9001})), oru::codes::interface_not_supported);
    EXPECT_EQ(oru_helpers::AddServiceTracePrefix(&plain, 0x8201, oru::string_t("P")),
              oru::codes::interface_not_supported);
}

} // namespace
