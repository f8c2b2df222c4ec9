/*
 * Checks which object a locator answers for an interface id and key, and how it treats repeated
 * registrations, removals, missing factories and shutdown. The tests on ServiceLocatorTest share
 * the widgets and the environment service registered in SetUp, while the shutdown tests build
 * their own fixture and fill it with nodes that hold one another. Lookups return references that
 * the caller must release, and object addresses serve to tell who answered. A last test replaces
 * the tracer operations in a derived locator and follows a line from a widget to them.
 */
#include "util/service_locator_impl.h"

#include "locator_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace oru_test;

// The extended environment of the update bridge, as a test double: it prefixes the text with "X:".
class FakeEnvironment : public oru::IEnvironment {
public:
    using interfaces = oru::interface_list<oru::IEnvironment>;
    // Assigning before appending drops what *out held, so a test can reuse one string and read
    // "X:%Data%" first and "X:a" after the second call.
    oru::ResultCode ExpandVariables(const char16_t* text, oru::wstring_t* out) override {
        ++calls;
        *out = oru::wstring_t(u"X:");
        out->append(text);
        return 0;
    }
    int calls = 0;
};

constexpr oru::clsid_t widget_a = 0xA1;
constexpr oru::clsid_t widget_b = 0xB1;
// Differs from the class id widget_b, so a test can tell a lookup by key from one by class.
constexpr std::uint32_t key_b = 0xB2;
constexpr oru::clsid_t environment_clsid = 0xE1;

class ServiceLocatorTest : public ::testing::Test, public LocatorFixture {
protected:
    // The order matters: both widgets list IWidget::IID, and the one registered first, widget_a,
    // answers for that id with key 0. Widget_b also lists 0x5002, which its object refuses when
    // asked, so a listed id and an answered id can be told apart.
    void SetUp() override {
        WidgetConfig::Reset();
        AddWidget(Locator(), widget_a, {IWidget::IID});
        AddWidget(Locator(), widget_b, {0x5002, IWidget::IID}, key_b);
        // A service whose key is the allocator's interface id.
        AddWidget(Locator(), 0xC1, {}, oru::IAllocator::IID);
        environment = oru::Object<FakeEnvironment>::New(nullptr);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), environment_clsid, Ids({oru::IEnvironment::IID}),
                                           static_cast<oru::IEnvironment*>(environment),
                                           oru_helpers::environment_service_key),
                  0);
    }
    // Gives back the reference that New returned. The test keeps it this long because
    // RemoveServices may already have dropped the holder's reference, and the object must still
    // exist here.
    void TearDown() override { environment->Release(); }

    oru::Object<FakeEnvironment>* environment = nullptr;
};

TEST_F(ServiceLocatorTest, LookupRules) {
    auto* own = locator.get();
    // The temporary pointer releases its reference at the end of the line. The holder still keeps
    // the object, so the address stays valid for comparison.
    const void* widget_a_object = Get<IWidget>(Locator(), widget_a).get();
    const void* widget_b_object = Get<IWidget>(Locator(), key_b).get();
    ASSERT_NE(widget_a_object, nullptr);
    ASSERT_NE(widget_b_object, nullptr);
    ASSERT_NE(widget_a_object, widget_b_object);

    // The locator's own interfaces win over registered services: IAllocator::IID used as a key
    // still yields the locator, although SetUp registered 0xC1 under that very key. The
    // environment is the exception, where key 0 yields the locator and environment_service_key the
    // registered service. Expected pointers are cast to the exact interface because the bases of
    // one object can have different addresses.
    const struct {
        const char* name;
        oru::iid_t iid;
        std::uint32_t key;
        oru::ResultCode rc;
        const void* object;
    } cases[] = {
        {"allocator", oru::IAllocator::IID, 0, 0, static_cast<oru::IAllocator*>(own)},
        {"allocator whatever the key", oru::IAllocator::IID, oru::IAllocator::IID, 0,
         static_cast<oru::IAllocator*>(own)},
        {"tracer whatever the key", oru::ITracer::IID, widget_a, 0, static_cast<oru::ITracer*>(own)},
        {"registry", oru::IFactoryRegistry::IID, key_b, 0, static_cast<oru::IFactoryRegistry*>(own)},
        {"controller", oru_helpers::ILocatorController::IID, 12345, 0,
         static_cast<oru_helpers::ILocatorController*>(own)},
        {"environment itself for key 0", oru::IEnvironment::IID, 0, 0, static_cast<oru::IEnvironment*>(own)},
        {"environment service by key", oru::IEnvironment::IID, oru_helpers::environment_service_key, 0,
         static_cast<oru::IEnvironment*>(environment)},
        {"first service registered for the id", IWidget::IID, 0, 0, widget_a_object},
        {"by key", IWidget::IID, key_b, 0, widget_b_object},
        {"by key, the object decides", 0x5002, key_b, oru::codes::interface_not_supported, nullptr},
        {"by id, the object decides", 0x5002, 0, oru::codes::interface_not_supported, nullptr},
        {"no service for the id", 0x7777, 0, oru::codes::interface_not_supported, nullptr},
        {"no service for the key", IWidget::IID, 0x4444, oru::codes::interface_not_supported, nullptr},
        {"the locator interface is not a service", oru::IServiceLocator::IID, 0,
         oru::codes::interface_not_supported, nullptr},
        {"nor is shutdown", oru::IShutdown::IID, 0, oru::codes::interface_not_supported, nullptr},
    };
    for (const auto& c : cases) {
        // Starts as a non-null value, so a refused request passes only if GetInterface itself sets
        // the output to null.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(Locator()->GetInterface(c.iid, c.key, &out), c.rc) << c.name;
        EXPECT_EQ(out, c.object) << c.name;
        if (out)
            static_cast<oru::IObject*>(out)->Release();
    }
}

// The reverse of GetInterface: the locator interface, refused there as a service, is answered
// here, while the allocator and tracer, answered there for any key tried, are refused here. Id 0
// gives the IShutdown base.
TEST_F(ServiceLocatorTest, QueryInterfaceAnswersOnlyShutdownAndTheLocator) {
    void* out = nullptr;
    EXPECT_EQ(locator->QueryInterface(0, &out), 0);
    EXPECT_EQ(out, static_cast<oru::IShutdown*>(locator.get()));
    EXPECT_EQ(locator->QueryInterface(oru::IServiceLocator::IID, &out), 0);
    EXPECT_EQ(locator->QueryInterface(oru::IAllocator::IID, &out), oru::codes::interface_not_supported);
    EXPECT_EQ(locator->QueryInterface(oru::ITracer::IID, &out), oru::codes::interface_not_supported);
}

TEST_F(ServiceLocatorTest, EnvironmentForwardsToTheServiceOfItsKey) {
    oru::wstring_t out;
    EXPECT_EQ(locator->ExpandVariables(u"%Data%", &out), 0);
    EXPECT_EQ(Ascii(out), "X:%Data%");
    // Through the delegating locator: its own environment, which still reaches the service.
    auto env = Get<oru::IEnvironment>(locator->Delegating(), oru_helpers::environment_service_key);
    ASSERT_TRUE(env);
    // Through the delegating locator the key makes no difference: key 0 and the service key give
    // one object, which is neither the service nor the locator.
    EXPECT_EQ(env.get(), Get<oru::IEnvironment>(locator->Delegating(), 0).get());
    EXPECT_NE(env.get(), static_cast<oru::IEnvironment*>(environment));
    EXPECT_NE(env.get(), static_cast<oru::IEnvironment*>(locator.get()));
    EXPECT_EQ(env->ExpandVariables(u"a", &out), 0);
    EXPECT_EQ(Ascii(out), "X:a");
    // One call came straight from the locator and one through the delegating locator's
    // environment, so both ended at the same service.
    EXPECT_EQ(environment->calls, 2);
    // Without the service: 0x80000043.
    ASSERT_EQ(locator->RemoveServices(oru_helpers::environment_service_key), 0);
    EXPECT_EQ(locator->ExpandVariables(u"a", &out), oru::codes::not_implemented);
}

TEST_F(ServiceLocatorTest, RemovingTheFirstServiceOfAnIdLeavesTheOthersByKey) {
    EXPECT_EQ(locator->RemoveServices(widget_a), 0);
    oru::ResultCode rc;
    // Widget_b lists IWidget::IID as well but does not move up to answer for the id. Once the
    // first service is removed, key 0 finds nothing and the key is the remaining way to widget_b.
    EXPECT_FALSE(Get<IWidget>(Locator(), 0, &rc));
    EXPECT_EQ(rc, oru::codes::interface_not_supported);
    EXPECT_TRUE(Get<IWidget>(Locator(), key_b));
    EXPECT_EQ(locator->RemoveServices(widget_a), oru::codes::not_found);
    oru_helpers::IServiceHolder* holder = nullptr;
    EXPECT_EQ(locator->GetServiceHolder(widget_a, &holder), oru::codes::not_found);
    // A successful GetServiceHolder hands out a reference; holder is a raw pointer here, so it
    // needs the Release at the end.
    ASSERT_EQ(locator->GetServiceHolder(key_b, &holder), 0);
    EXPECT_EQ(holder->GetClassId(), widget_b);
    EXPECT_EQ(holder->GetServiceKey(), key_b);
    holder->Release();
}

// The key already belongs to widget_b with ids 0x5002 and IWidget::IID. Repeating that class with
// the same set of ids gives 0 in either order, while a different class or set gives false_result
// and leaves the first registration in place.
TEST_F(ServiceLocatorTest, ASecondRegistrationOfAKey) {
    const struct {
        const char* name;
        oru::clsid_t clsid;
        std::initializer_list<std::uint32_t> ids;
        oru::ResultCode rc;
    } cases[] = {
        {"same class, same ids in another order", widget_b, {IWidget::IID, 0x5002}, 0},
        {"another class", 0xB9, {0x5002, IWidget::IID}, oru::codes::false_result},
        {"other ids", widget_b, {IWidget::IID}, oru::codes::false_result},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oru_helpers::AddServices(Locator(), c.clsid, Ids(c.ids), nullptr, key_b), c.rc) << c.name;
    oru_helpers::IServiceHolder* holder = nullptr;
    ASSERT_EQ(locator->GetServiceHolder(key_b, &holder), 0);
    EXPECT_EQ(holder->GetClassId(), widget_b);
    holder->Release();
}

TEST_F(ServiceLocatorTest, FactoryRegistry) {
    oru::IObjectFactory* factory = nullptr;
    // This reference keeps the factory alive after UnregisterFactory, so the same object can be
    // registered again below and is released after that.
    ASSERT_EQ(locator->GetFactory(widget_a, &factory), 0);
    // The class id alone decides what a duplicate is, so even the very factory already registered
    // is turned down.
    EXPECT_EQ(locator->RegisterFactory(widget_a, factory), oru::codes::false_result);
    EXPECT_EQ(locator->UnregisterFactory(widget_a), 0);
    EXPECT_EQ(locator->UnregisterFactory(widget_a), oru::codes::false_result);
    oru::IObjectFactory* none = nullptr;
    EXPECT_EQ(locator->GetFactory(widget_a, &none), oru::codes::not_supported);
    EXPECT_EQ(locator->RegisterFactory(widget_a, factory), 0);
    factory->Release();
    // A service whose class has no factory cannot be built, and the first path is not tried.
    ASSERT_EQ(locator->UnregisterFactory(widget_b), 0);
    oru::ResultCode rc;
    EXPECT_FALSE(Get<IWidget>(Locator(), key_b, &rc));
    EXPECT_EQ(rc, oru::codes::not_supported);
}

TEST_F(ServiceLocatorTest, TheDelegatingLocatorGoesDeadWithTheLocator) {
    // Building the pointer from a raw one adds a reference, so the delegating locator outlives the
    // locator it forwards to.
    oru::objptr_t<oru::IServiceLocator> kept(locator->Delegating());
    auto allocator = Get<oru::IAllocator>(kept.get(), 0);
    auto tracer = Get<oru::ITracer>(kept.get(), 0);
    auto controller = Get<oru_helpers::ILocatorController>(kept.get(), 0);
    ASSERT_TRUE(allocator && tracer && controller);
    EXPECT_NE(static_cast<void*>(allocator.get()), static_cast<oru::IAllocator*>(locator.get()));
    EXPECT_EQ(static_cast<void*>(controller.get()),
              static_cast<oru_helpers::ILocatorController*>(locator.get()));
    // The block has to be freed while the locator lives, since afterwards the delegating allocator
    // has nothing to forward to and Alloc returns null.
    void* block = allocator->Alloc(16);
    EXPECT_NE(block, nullptr);
    allocator->Free(block);
    // This pointer is the locator itself, unlike the allocator, so it must go before the locator
    // does. The allocator and tracer are kept on purpose, to be called once the locator is gone.
    controller.reset();

    locator.reset();

    void* out = nullptr;
    EXPECT_EQ(kept->GetInterface(oru::IAllocator::IID, 0, &out), oru::codes::not_implemented);
    EXPECT_EQ(kept->GetInterface(IWidget::IID, 0, &out), oru::codes::not_implemented);
    EXPECT_EQ(allocator->Alloc(16), nullptr);
    EXPECT_EQ(allocator->Realloc(nullptr, 16), nullptr);
    allocator->Free(nullptr);
    char* record = nullptr;
    EXPECT_EQ(tracer->CreateTraceRecord(300, &record, 512), oru::codes::not_implemented);
    EXPECT_EQ(tracer->CommitTraceRecord(nullptr, 0), oru::codes::not_implemented);
}

// Objects that keep other objects, to shape what is single-owned at shutdown.
struct INode : oru::IObject {
    static constexpr oru::iid_t IID = 0x5101;
};
class Node : public INode {
public:
    using interfaces = oru::interface_list<INode>;
    // `order` (may be null) receives `id` when the node is destroyed.
    explicit Node(int* destroyed, std::vector<int>* order = nullptr, int id = 0)
        : m_destroyed(destroyed)
        , m_order(order)
        , m_id(id) {}
    // The body runs before m_kept is destroyed, so a node records its own id before those of kept
    // objects that die with it. Count and order belong to the test and outlive the node.
    ~Node() {
        ++*m_destroyed;
        if (m_order)
            m_order->push_back(m_id);
    }
    // Adds a reference, so the kept object lives at least until this node is destroyed or drops
    // it.
    void Keep(oru::IObject* other) { m_kept.emplace_back(other); }
    // The kept objects are let go from a local list: the last of them may end this node itself.
    void Drop() {
        std::vector<oru::objptr_t<oru::IObject>> kept;
        // The swap empties m_kept before anything is released. In x->Drop() the local list ends y,
        // y lets go of x, and x is destroyed during its own Drop, by then with an empty member and
        // no list half cleared.
        kept.swap(m_kept);
    }

private:
    int* m_destroyed;
    std::vector<int>* m_order;
    int m_id;
    std::vector<oru::objptr_t<oru::IObject>> m_kept;
};

TEST(ServiceLocatorShutdown, ReleasesInPassesAndTracesWhatStaysLinked) {
    LocatorFixture fixture;
    auto* loc = fixture.Locator();
    int destroyed = 0;
    using NodeObject = oru::Object<Node>;
    auto* p = NodeObject::New(nullptr, &destroyed);
    auto* q = NodeObject::New(nullptr, &destroyed);
    auto* x = NodeObject::New(nullptr, &destroyed);
    auto* y = NodeObject::New(nullptr, &destroyed);
    auto* w = NodeObject::New(nullptr, &destroyed);
    auto* channel = NodeObject::New(nullptr, &destroyed);
    // p keeps q: a chain that only ordered passes release. x and y keep each other; w and the memory
    // channel are also held by the test.
    p->Keep(static_cast<INode*>(q));
    x->Keep(static_cast<INode*>(y));
    y->Keep(static_cast<INode*>(x));
    // q has the lower key, so the first pass meets it while p still holds it.
    ASSERT_EQ(oru_helpers::AddServices(loc, 0xD1, Ids({}), static_cast<INode*>(q), 0x10), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, 0xD2, Ids({}), static_cast<INode*>(p), 0x20), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, 0xC001, Ids({}), static_cast<INode*>(x), 0, "node.X"), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, 0xC002, Ids({}), static_cast<INode*>(y), 0xC0DE), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, 0xC004, Ids({}), static_cast<INode*>(w)), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, oru::memory_channel_clsid, Ids({}), static_cast<INode*>(channel)),
              0);
    // From here p, q, x and y are held just by their holders and by each other, while the test
    // still holds w and channel, which keeps those two from being single-owned.
    for (auto* node : {p, q, x, y})
        node->Release();

    // The first pass finds q held by p and releases p alone; p's end lets go of q, which the next
    // pass releases. The other four have a second owner that no pass removes, so releasing stops
    // there and they are traced.
    EXPECT_EQ(fixture.locator->Shutdown(), 0);
    EXPECT_EQ(destroyed, 2); // p, then q in the next pass

    const auto lines = fixture.Lines();
    // Checked first because lines.size() - 2 would wrap around for a shorter list.
    ASSERT_GE(lines.size(), 2u);
    // Listed by ascending key: 0xc001, 0xc004, 0xc0de. A name stands in for the numbers, and the
    // key follows the class id where the two differ. The memory channel is still held as well but
    // is left out of the list.
    EXPECT_EQ(lines[lines.size() - 2],
              "ERR\tUnlinked services: 'node.X;{0x0000c004};{0x0000c002:0x0000c0de};'");
    EXPECT_EQ(lines.back(), "INF\tClosing memory tracer. All traces to memory will be refused");
    // Every holder is gone: the services are no longer reachable.
    oru::ResultCode rc;
    EXPECT_FALSE(Get<INode>(loc, 0xC001, &rc));
    x->Drop(); // breaks the cycle: y, then x
    EXPECT_EQ(destroyed, 4);
    w->Release();
    channel->Release();
    // The four from before plus w and channel. Each died with the test's last reference, so
    // Shutdown gave up the holders' references even to services it reported as linked.
    EXPECT_EQ(destroyed, 6);
}

TEST(ServiceLocatorShutdown, APassReleasesOnlyWhatWasSingleOwnedWhenItBegan) {
    // a (key 0x20) keeps k (0x10) and j (0x30). The first pass finds only a single-owned; k and j
    // become single-owned by its release and go in the next pass, in key order.
    LocatorFixture fixture;
    auto* loc = fixture.Locator();
    int destroyed = 0;
    std::vector<int> order;
    using NodeObject = oru::Object<Node>;
    auto* k = NodeObject::New(nullptr, &destroyed, &order, 1);
    auto* a = NodeObject::New(nullptr, &destroyed, &order, 2);
    auto* j = NodeObject::New(nullptr, &destroyed, &order, 3);
    a->Keep(static_cast<INode*>(k));
    a->Keep(static_cast<INode*>(j));
    ASSERT_EQ(oru_helpers::AddServices(loc, 0xE1, Ids({}), static_cast<INode*>(k), 0x10), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, 0xE2, Ids({}), static_cast<INode*>(a), 0x20), 0);
    ASSERT_EQ(oru_helpers::AddServices(loc, 0xE3, Ids({}), static_cast<INode*>(j), 0x30), 0);
    for (auto* node : {k, a, j})
        node->Release();

    EXPECT_EQ(fixture.locator->Shutdown(), 0);
    // The ids are a=2, k=1, j=3. If ownership were checked again during a pass, j with key 0x30
    // would go right after a in the first pass and the order would be 2, 3, 1.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

// The update bridge's locator replaces the two tracer operations; every object the locator builds
// traces through the delegating locator and so reaches the replacement.
class ReplacedTracerLocator : public oru_helpers::SLocImpl {
public:
    // A null *record asks for a new block and a non-null one is resized. *record is written on
    // success alone, so after out_of_memory the caller's pointer is unchanged.
    oru::ResultCode CreateTraceRecord(std::uint32_t, char** record, std::uint32_t size) override {
        if (!record)
            return oru::codes::invalid_argument;
        void* block = Realloc(*record, size);
        if (!block)
            return oru::codes::out_of_memory;
        *record = static_cast<char*>(block);
        return 0;
    }
    // Takes over the record: the text is copied by length, so it needs no terminator, and then the
    // block goes back through Free, the counterpart of the Realloc that made it.
    oru::ResultCode CommitTraceRecord(char* record, std::uint32_t length) override {
        if (!record)
            return oru::codes::invalid_argument;
        lines.emplace_back(record, length);
        Free(record);
        return 0;
    }
    std::vector<std::string> lines;
};

TEST(ServiceLocatorTracer, AReplacedTracerGetsTheLinesOfTheServices) {
    WidgetConfig::Reset();
    oru::AutoObject<ReplacedTracerLocator> loc;
    AddWidget(&loc, widget_a, {IWidget::IID});
    ASSERT_EQ(oru_helpers::AddServiceTracePrefix(&loc, widget_a, oru::string_t("Wdg")), 0);
    // Declared after loc, so the widget is released before the locator is destroyed.
    auto widget = Get<IWidget>(&loc, 0);
    ASSERT_TRUE(widget);
    // The widget's view puts the service's prefix and a tab before the text. A single line in
    // loc.lines also shows that registering and building the widget traced nothing.
    Trace(oru::GetTracer(widget->View()).get(), 700, "hello");
    ASSERT_EQ(loc.lines.size(), 1u);
    EXPECT_EQ(loc.lines[0], "Wdg\thello");
}

} // namespace
