/*
 * Checks how a class registered with the service locator gets its settings when an object of it is
 * built. The locator tests register a factory, then the services, then a constructor caller, and
 * finally request the interface, which sets off the creation. On one path a factory object makes
 * the instance and the caller hands it the settings through Construct; on the other the
 * create-object entry takes its data from the creation record. The remaining cases cover what is
 * refused and what the holder keeps after a failure.
 */
#include "util/constructor_caller.h"
#include "util/constructor_caller_v2.h"

#include "locator_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace oru_test;

struct Settings {
    int number = 0;
    std::string text;
};

// A class's own construction interface.
struct IConfigurableConstruct : oru::IObject {
    static constexpr oru::iid_t IID = 0x6001;
    virtual oru::ResultCode Construct(const Settings* settings) = 0;
};
struct IConfigurable : oru::IObject {
    static constexpr oru::iid_t IID = 0x6002;
    virtual const Settings& Current() = 0;
    virtual oru::IObject* Data() = 0;
};

// Takes its data through the constructor and its settings through Construct, so a test can tell
// which path built it. IObject is inherited once through each interface, so a pointer must first
// be cast to one of them before it can become an IObject pointer.
class Configurable : public IConfigurable, public IConfigurableConstruct {
public:
    using interfaces = oru::interface_list<IConfigurable, IConfigurableConstruct>;
    explicit Configurable(oru::IObject* data = nullptr)
        : m_data(data) {}
    // A negative number is the way to make construction fail: -1 gives invalid_argument. The
    // settings are stored before that check, and the pointer must not be null.
    oru::ResultCode Construct(const Settings* settings) override {
        m_settings = *settings;
        return settings->number < 0 ? oru::codes::invalid_argument : 0;
    }
    const Settings& Current() override { return m_settings; }
    oru::IObject* Data() override { return m_data.get(); }

private:
    Settings m_settings;
    oru::objptr_t<oru::IObject> m_data;
};

oru::ResultCode ConfigurableFactory(oru::IServiceLocator*, oru::clsid_t, oru::IObjectFactory** out);

// The first creation path of Configurable: a factory object.
class ConfigurableFactoryObject : public oru::IObjectFactory {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory>;
    // New gives the first reference and QueryInterface adds the caller's. The Release then leaves
    // the caller as the only owner, or destroys the object when the interface was refused.
    oru::ResultCode CreateInstance(oru::IServiceLocator*, oru::iid_t iid, void** out) override {
        auto* object = oru::Object<Configurable>::New(nullptr);
        const auto rc = object->QueryInterface(iid, out);
        object->Release();
        return rc;
    }
};

oru::ResultCode ConfigurableFactory(oru::IServiceLocator*, oru::clsid_t, oru::IObjectFactory** out) {
    *out = oru::Object<ConfigurableFactoryObject>::New(nullptr);
    return 0;
}

// The second path: a module's create-object entry that takes the caller's objects from the record.
oru::ResultCode CreateConfigurable(oru::clsid_t, oru::CreationParameters* parameters, oru::IObject** out) {
    // This entry expects the first slot of the record to be empty and the data in the second;
    // anything in the first slot counts as an unexpected call.
    if (parameters->caller_objects[0])
        return oru::codes::unexpected;
    *out =
        static_cast<IConfigurable*>(oru::Object<Configurable>::New(nullptr, parameters->caller_objects[1]));
    return 0;
}

using Caller = oru::Object<oru_helpers::ConstuctorCaller<IConfigurableConstruct, Settings>>;

// Attach takes over the reference from New without adding one. The tests pass the pointer of a
// temporary, so a registration has to take a reference of its own to keep the caller.
oru::objptr_t<oru_helpers::IConstuctorCaller> MakeCaller(int number, const char* text) {
    auto* caller = Caller::New(nullptr);
    EXPECT_EQ(caller->SetSettings(Settings{number, text}), 0);
    return oru::objptr_t<oru_helpers::IConstuctorCaller>::Attach(caller);
}

constexpr oru::clsid_t configurable = 0x7001;

TEST(ConstructorCaller, TheHolderBuildsThroughTheFactoryThenHandsTheSettings) {
    LocatorFixture fixture;
    auto* loc = fixture.Locator();
    ASSERT_EQ(oru_helpers::AddClassFactory(loc, configurable, &ConfigurableFactory), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, configurable, Ids({IConfigurable::IID})), 0);
    ASSERT_EQ(oru_helpers::AddClassConstructor(loc, configurable, MakeCaller(5, "first").get()), 0);
    // The first caller given stays.
    EXPECT_EQ(oru_helpers::AddClassConstructor(loc, configurable, MakeCaller(6, "second").get()),
              oru::codes::false_result);
    auto object = Get<IConfigurable>(loc, 0);
    ASSERT_TRUE(object);
    // The values of the first caller, which shows that the second registration, answered with
    // false_result, changed nothing.
    EXPECT_EQ(object->Current().number, 5);
    EXPECT_EQ(object->Current().text, "first");
}

TEST(ConstructorCaller, AFailingConstructLeavesTheHolderEmpty) {
    LocatorFixture fixture;
    auto* loc = fixture.Locator();
    ASSERT_EQ(oru_helpers::AddClassFactory(loc, configurable, &ConfigurableFactory), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, configurable, Ids({IConfigurable::IID})), 0);
    ASSERT_EQ(oru_helpers::AddClassConstructor(loc, configurable, MakeCaller(-1, "bad").get()), 0);
    oru::ResultCode rc;
    EXPECT_FALSE(Get<IConfigurable>(loc, 0, &rc));
    // The answer of Construct reaches the requester unchanged.
    EXPECT_EQ(rc, oru::codes::invalid_argument);
    oru::objptr_t<oru_helpers::IServiceHolder> holder;
    ASSERT_EQ(fixture.locator->GetServiceHolder(configurable, holder.put()), 0);
    EXPECT_EQ(holder->CheckSingleOwner(), 0);
    // A forced caller replaces it, and the next request builds.
    EXPECT_EQ(holder->SetConstructorCaller(MakeCaller(1, "good").get(), true), 0);
    EXPECT_TRUE(Get<IConfigurable>(loc, 0));
}

TEST(ConstructorCaller, TemplateCallerAnswers) {
    auto caller = MakeCaller(1, "x");
    EXPECT_EQ(caller->Construct(nullptr), oru::codes::interface_not_supported);
    // The caller serves here as an object that lacks IConfigurableConstruct, and gets the same
    // answer as null.
    EXPECT_EQ(caller->Construct(caller.get()),
              oru::codes::interface_not_supported); // no construction interface
    oru::IObject* out = nullptr;
    // This caller has no second path: even with a working create-object entry it refuses and
    // leaves the output null.
    EXPECT_EQ(caller->ConstructV2(nullptr, &CreateConfigurable, configurable, &out),
              oru::codes::class_not_found);
    EXPECT_EQ(out, nullptr);
}

// AddClassConstructorV2 takes no class id, so the tests have to register their class under this
// key for it to be found.
constexpr std::uint32_t crl_key = oru_helpers::crl_provider_key;

struct IData : oru::IObject {
    static constexpr oru::iid_t IID = 0x6003;
};
struct Data : IData {
    using interfaces = oru::interface_list<IData>;
};

TEST(ConstructorCallerV2, BuildsThroughTheCreateObjectEntryWithTheSettingsData) {
    LocatorFixture fixture;
    auto* loc = fixture.Locator();
    auto* data = oru::Object<Data>::New(nullptr);
    // Refused while no services are registered under the key; the same call succeeds further down,
    // once they are.
    EXPECT_EQ(oru_helpers::AddClassConstructorV2(loc, data), oru::codes::not_found); // no such service yet

    // The way the update bridge registers the revocation-container provider: a factory with only a
    // create-object callback.
    auto* factory =
        oru::Object<oru_helpers::FactoryImpl>::New(nullptr, crl_key, nullptr, &CreateConfigurable);
    // The locator takes its own reference, so the one from New can be released right after.
    ASSERT_EQ(fixture.locator->RegisterFactory(crl_key, factory), 0);
    factory->Release();
    ASSERT_EQ(oru_helpers::AddServices(loc, crl_key, Ids({IConfigurable::IID})), 0);
    ASSERT_EQ(oru_helpers::AddClassConstructorV2(loc, data), 0);
    auto object = Get<IConfigurable>(loc, 0);
    ASSERT_TRUE(object);
    // The very object given at registration, having passed through the second slot of the creation
    // record.
    EXPECT_EQ(object->Data(), static_cast<IData*>(data));
    // The object goes first and the locator after it, so that the last line can show the test's
    // reference to the data to be the only one left.
    object.reset();
    fixture.locator.reset(); // the holder, the object and the caller go
    EXPECT_EQ(data->Release(), 0);
}

TEST(ConstructorCallerV2, WithoutASecondPathTheCreationFailsWithConstructsAnswer) {
    LocatorFixture fixture;
    auto* loc = fixture.Locator();
    // Only a factory callback this time and no create-object entry, so nothing is left to try once
    // Construct has refused the instance.
    ASSERT_EQ(oru_helpers::AddClassFactory(loc, crl_key, &ConfigurableFactory), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, crl_key, Ids({IConfigurable::IID})), 0);
    auto* data = oru::Object<Data>::New(nullptr);
    ASSERT_EQ(oru_helpers::AddClassConstructorV2(loc, data), 0);
    data->Release();
    oru::ResultCode rc;
    EXPECT_FALSE(Get<IConfigurable>(loc, 0, &rc));
    EXPECT_EQ(rc, oru::codes::interface_not_supported);
}

} // namespace
