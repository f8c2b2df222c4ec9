/*
 * Asks a locator for test widgets and checks when their holders build an object, how often, who
 * shares it and when it is let go. Requests go through Get, by interface id with key 0 or by
 * service key, and Holder fetches the holder behind a key to inspect its ownership. WidgetConfig
 * is shared by the tests and the widgets they build, so it is reset before each test and its
 * counters show what the requests caused.
 */
#include "util/service_holder_impl.h"

#include "locator_fixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace oru_test;

constexpr oru::clsid_t widget_a = 0xA1;
constexpr oru::clsid_t widget_b = 0xB1;

class ServiceHolderTest : public ::testing::Test, public LocatorFixture {
protected:
    // Of the two, widget_a alone lists IWidget::IID, so a request for that id with key 0 reaches
    // it, while widget_b has to be asked for by key, here its class id.
    void SetUp() override {
        WidgetConfig::Reset();
        AddWidget(Locator(), widget_a, {IWidget::IID});
        AddWidget(Locator(), widget_b, {});
    }
    oru::objptr_t<oru_helpers::IServiceHolder> Holder(std::uint32_t key) {
        oru::objptr_t<oru_helpers::IServiceHolder> holder;
        EXPECT_EQ(locator->GetServiceHolder(key, holder.put()), 0);
        return holder;
    }
};

TEST_F(ServiceHolderTest, BuildsOnTheFirstRequestAndKeepsTheObject) {
    EXPECT_EQ(WidgetConfig::built.load(), 0); // registration built nothing
    auto first = Get<IWidget>(Locator(), 0);
    auto second = Get<IWidget>(Locator(), widget_a);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(WidgetConfig::built.load(), 1);
    // The object's locator is a view over the delegating locator, never the locator itself.
    oru::objptr_t<oru::IServiceLocator> view(first->View());
    EXPECT_NE(view.get(), Locator());
    EXPECT_NE(view.get(), locator->Delegating());
    // The answer is found while first and second hold references besides the holder's own, and 0
    // once the holder is the sole owner.
    EXPECT_EQ(Holder(widget_a)->CheckSingleOwner(), oru::codes::found);
    first.reset();
    second.reset();
    view.reset();
    EXPECT_EQ(Holder(widget_a)->CheckSingleOwner(), 0);
}

TEST_F(ServiceHolderTest, AFailedBuildLeavesTheHolderEmptyAndTheNextRequestTriesAgain) {
    WidgetConfig::failures_left = 1;
    oru::ResultCode rc;
    EXPECT_FALSE(Get<IWidget>(Locator(), 0, &rc));
    EXPECT_EQ(rc, oru::codes::unknown_exception);
    // An empty holder answers 0 too, just like one that is the sole owner of its object.
    EXPECT_EQ(Holder(widget_a)->CheckSingleOwner(), 0);
    EXPECT_TRUE(HasLine(Lines(), "ERR\tException during object construction: widget refused"));

    auto widget = Get<IWidget>(Locator(), 0, &rc);
    ASSERT_TRUE(widget) << rc;
    // Refused constructions count: the failed one was number 1, this one is 2, and the request
    // after it builds nothing.
    EXPECT_EQ(widget->Serial(), 2);
    EXPECT_EQ(Get<IWidget>(Locator(), 0).get(), widget.get());
    EXPECT_EQ(WidgetConfig::built.load(), 2);
}

TEST_F(ServiceHolderTest, ManyThreadsAtOnceGetOneObjectBuiltOnce) {
    // The delay keeps the first construction running while other threads arrive, so they meet a
    // build in progress.
    WidgetConfig::build_delay_ms = 50;
    constexpr int threads = 16;
    // Sized before the threads start: each writes its own slot without a lock, and the slots are
    // read after the joins.
    std::vector<IWidget*> seen(threads, nullptr);
    std::vector<std::thread> askers;
    for (int i = 0; i < threads; ++i)
        askers.emplace_back([&, i] {
            void* out = nullptr;
            if (!oru::Failed(Locator()->GetInterface(IWidget::IID, 0, &out)))
                seen[i] = static_cast<IWidget*>(out);
        });
    for (auto& t : askers)
        t.join();
    EXPECT_EQ(WidgetConfig::built.load(), 1);
    for (auto* w : seen) {
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(w, seen[0]);
        if (w)
            w->Release();
    }
}

TEST_F(ServiceHolderTest, AServiceThatNeedsItselfFailsInsteadOfRecursing) {
    const struct {
        const char* name;
        std::vector<std::uint32_t> asks;      // keys asked for by each construction in turn
        std::vector<oru::ResultCode> answers; // what each of those requests got, innermost first
        int built;
    } cases[] = {
        {"directly", {widget_a}, {oru::codes::invalid_state}, 1},
        {"through another service", {widget_b, widget_a}, {oru::codes::invalid_state, 0}, 2},
    };
    // In the second case widget_a's construction asks for widget_b, whose construction asks for
    // widget_a, still being built. That inner request gets invalid_state, then the request for
    // widget_b gets 0, and two objects are built. Registering both services again gives each case
    // empty holders.
    for (const auto& c : cases) {
        ASSERT_EQ(locator->RemoveServices(widget_a), 0);
        ASSERT_EQ(locator->RemoveServices(widget_b), 0);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), widget_a, Ids({IWidget::IID})), 0);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), widget_b, Ids({})), 0);
        WidgetConfig::Reset();
        WidgetConfig::ask_keys = c.asks;
        auto widget = Get<IWidget>(Locator(), widget_a);
        EXPECT_TRUE(widget) << c.name;
        EXPECT_EQ(WidgetConfig::ask_results, c.answers) << c.name;
        EXPECT_EQ(WidgetConfig::built.load(), c.built) << c.name;
    }
}

TEST_F(ServiceHolderTest, SettersKeepTheFirstValue) {
    auto holder = Holder(widget_a);
    const auto deps = Ids({1, 2});
    const auto other = Ids({3});
    const auto empty = Ids({});
    EXPECT_EQ(holder->SetDependencies(&empty), 0); // an empty value does not count as set
    EXPECT_EQ(holder->SetDependencies(&deps), 0);
    EXPECT_EQ(holder->SetDependencies(&other), oru::codes::false_result);
    const oru::string_t prefix("Abc"), second("Def");
    EXPECT_EQ(holder->SetTracePrefix(&prefix), 0);
    EXPECT_EQ(holder->SetTracePrefix(&second), oru::codes::false_result);
    EXPECT_TRUE(holder->GetName()->empty());
}

// Counts Shutdown calls in an int owned by the test, so the count can be read after the object is
// gone.
struct Stoppable : oru::IShutdown {
    using interfaces = oru::interface_list<oru::IShutdown>;
    explicit Stoppable(int* n)
        : stops(n) {}
    oru::ResultCode Shutdown() override {
        ++*stops;
        return 0;
    }
    int* stops;
};

TEST_F(ServiceHolderTest, ReleaseObjectShutsTheObjectDown) {
    int stops = 0;
    auto* object = oru::Object<Stoppable>::New(nullptr, &stops);
    ASSERT_EQ(oru_helpers::AddServices(Locator(), 0xF1, Ids({}), object), 0);
    // The holder took its own reference at registration, so from here it is the sole owner.
    object->Release();
    auto holder = Holder(0xF1);
    EXPECT_EQ(holder->ReleaseObject(), 0);
    EXPECT_EQ(stops, 1);
    // The holder is empty now and the class has no factory: the next request fails.
    oru::ResultCode rc;
    EXPECT_FALSE(Get<oru::IShutdown>(Locator(), 0xF1, &rc));
    EXPECT_EQ(rc, oru::codes::not_supported);
}

} // namespace
