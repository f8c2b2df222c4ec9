/*
 * Checks what a service gets when it asks the locator handed to it instead of the root one: trace
 * lines with its own prefix, a persistent storage made for its own key, and its declared
 * dependencies ahead of the general lookup. The fixture registers two widgets before a test; the
 * test then adds a prefix, a provider or dependencies under a widget's key, fetches the widget by
 * that key and sends requests through the locator that its View() returns.
 */
#include "util/intercept_service_locator.h"

#include "rtl/persistent_storage.h"
#include "rtl/test_pstorage_provider.h"

#include "locator_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace oru_test;

constexpr oru::clsid_t widget_a = 0xA1;
constexpr oru::clsid_t widget_b = 0xB1;

// A storage whose operations are never called here.
class Storage : public oru::IPersistentStorage {
public:
    using interfaces = oru::interface_list<oru::IPersistentStorage>;
    oru::ResultCode CreateNode(const char*, oru::IStorage**) override { return unused; }
    oru::ResultCode RemoveNode(const char*) override { return unused; }
    oru::ResultCode OpenNodeByIndex(std::uint32_t, oru::IStorage**) override { return unused; }
    oru::ResultCode OpenNode(const char*, oru::IStorage**) override { return unused; }
    oru::ResultCode GetName(char*, std::uint32_t*) override { return unused; }
    oru::ResultCode CountNodes(std::uint32_t*) override { return unused; }
    oru::ResultCode GetNodeName(std::uint32_t, char*, std::uint32_t*) override { return unused; }
    oru::ResultCode CountValues(std::uint32_t*) override { return unused; }
    oru::ResultCode GetValueName(std::uint32_t, char*, std::uint32_t*) override { return unused; }
    oru::ResultCode SetValue(const char*, const oru::types::variant_t&, oru::IValueConverter*) override {
        return unused;
    }
    oru::ResultCode GetValueByIndex(std::uint32_t, oru::types::variant_t&, oru::IValueConverter*) override {
        return unused;
    }
    oru::ResultCode GetValue(const char*, oru::types::variant_t&, oru::IValueConverter*) override {
        return unused;
    }
    oru::ResultCode Flush() override { return unused; }

private:
    // A call that does reach one of the operations gets this error, not a success with its results
    // left unset.
    static constexpr oru::ResultCode unused = oru::codes::not_implemented;
};

// The persistent-storage provider of the update bridge, as a test double.
class FakeProvider : public oru_helpers::ITestPStorageProvider {
public:
    using interfaces = oru::interface_list<oru_helpers::ITestPStorageProvider>;
    // Notes the key before looking at fail, so a refused request is recorded too; out is then left
    // as it was.
    oru::ResultCode GetPersistentStorage(std::uint32_t key, oru::IPersistentStorage** out) override {
        keys.push_back(key);
        if (fail)
            return oru::codes::not_found;
        *out = oru::Object<Storage>::New(nullptr);
        return 0;
    }
    std::vector<std::uint32_t> keys;
    bool fail = false;
};

// widget_a is registered for IWidget and can be found by that id with key 0, while widget_b has an
// empty id list and is fetched by its key.
class InterceptTest : public ::testing::Test, public LocatorFixture {
protected:
    void SetUp() override {
        // The settings are static, so a failures_left set by one test would otherwise reach the
        // next.
        WidgetConfig::Reset();
        AddWidget(Locator(), widget_a, {IWidget::IID});
        AddWidget(Locator(), widget_b, {});
    }
    oru::objptr_t<oru::IServiceLocator> ViewOf(std::uint32_t key) {
        auto widget = Get<IWidget>(Locator(), key);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing widget is
        // reported here and the next line returns null instead of following the pointer.
        EXPECT_TRUE(widget);
        return widget ? oru::objptr_t<oru::IServiceLocator>(widget->View()) : nullptr;
    }
};

TEST_F(InterceptTest, ATracePrefixGoesBeforeEveryLineOfTheService) {
    ASSERT_EQ(oru_helpers::AddServiceTracePrefix(Locator(), widget_a, oru::string_t("Wdg")), 0);
    auto view = ViewOf(widget_a);
    Trace(oru::GetTracer(view.get()).get(), 700, "from the service");
    // widget_b was given no prefix, so its line shows that a prefix belongs to one key and not to
    // the whole locator.
    Trace(oru::GetTracer(ViewOf(widget_b).get()).get(), 800, "no prefix");
    const auto lines = Lines();
    EXPECT_TRUE(HasLine(lines, "INF\tWdg\tfrom the service"));
    EXPECT_TRUE(HasLine(lines, "DBG\tno prefix"));
}

TEST_F(InterceptTest, ConstructionFailuresAreTracedWithThePrefix) {
    ASSERT_EQ(oru_helpers::AddServiceTracePrefix(Locator(), widget_a, oru::string_t("Wdg")), 0);
    // One refused construction makes the lookup give null, and the line must carry the prefix
    // although no widget exists yet.
    WidgetConfig::failures_left = 1;
    EXPECT_FALSE(Get<IWidget>(Locator(), widget_a));
    EXPECT_TRUE(HasLine(Lines(), "ERR\tWdg\tException during object construction: widget refused"));
}

TEST_F(InterceptTest, PersistentStorageComesFromTheProviderForTheServiceKey) {
    auto view = ViewOf(widget_b);
    oru::ResultCode rc;
    EXPECT_FALSE(Get<oru::IPersistentStorage>(view.get(), 0, &rc)); // no provider yet
    EXPECT_EQ(rc, oru::codes::interface_not_supported);

    auto* provider = oru::Object<FakeProvider>::New(nullptr);
    ASSERT_EQ(oru_helpers::AddServices(Locator(), 0xF5, Ids({oru_helpers::ITestPStorageProvider::IID}),
                                       static_cast<oru_helpers::ITestPStorageProvider*>(provider)),
              0);
    EXPECT_TRUE(Get<oru::IPersistentStorage>(view.get(), 0));
    EXPECT_TRUE(Get<oru::IPersistentStorage>(view.get(), 0));
    // The requests were made with key 0, yet the provider receives 0xB1, the key of the service
    // behind the view. Two entries for two requests show that the provider is asked again each
    // time.
    EXPECT_EQ(provider->keys, (std::vector<std::uint32_t>{widget_b, widget_b}));
    provider->fail = true;
    EXPECT_FALSE(Get<oru::IPersistentStorage>(view.get(), 0, &rc)); // the failure goes on to the lookup
    EXPECT_EQ(rc, oru::codes::interface_not_supported);
    provider->Release();
}

TEST_F(InterceptTest, DependenciesAreTriedFirstForKeyZeroRequests) {
    ASSERT_EQ(oru_helpers::AddServiceDepends(Locator(), widget_b, Ids({0x999, widget_a})), 0);
    auto a = Get<IWidget>(Locator(), widget_a);
    // widget_a's own view finds widget_a for key 0 (the first service registered for the id).
    EXPECT_EQ(Get<IWidget>(a->View(), 0).get(), a.get());
    // widget_b's view tries its dependencies in order: 0x999 is unknown, widget_a answers.
    AddWidget(Locator(), 0xC1, {});
    ASSERT_EQ(oru_helpers::AddServiceDepends(Locator(), 0xC1, Ids({widget_b})), 0);
    auto view_b = ViewOf(widget_b);
    EXPECT_EQ(Get<IWidget>(view_b.get(), 0).get(), a.get());
    auto view_c = ViewOf(0xC1);
    auto b = Get<IWidget>(Locator(), widget_b);
    // widget_a is the usual answer for key 0, so getting widget_b here shows that the dependencies
    // go first.
    EXPECT_EQ(Get<IWidget>(view_c.get(), 0).get(), b.get());
    // A request with a key goes to that key.
    EXPECT_EQ(Get<IWidget>(view_c.get(), widget_a).get(), a.get());
}

} // namespace
