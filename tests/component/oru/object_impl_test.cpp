/*
 * Exercises the object model: how objects are created, counted, queried for interfaces and
 * destroyed, and how factories build on that. Small classes with one or two interfaces are wrapped
 * in Object, ObjectImpl or AutoObject, which supply the reference count and the interface lookup.
 * Fakes for locator, allocator and tracer start at one reference each, so a count back at 1 shows
 * that nothing was kept. The process-wide live object count is compared with its value at the
 * start of a test, and kept_log is shared, so tests that use it clear it first.
 */
#include "rtl/generic_object2_factory.h"
#include "rtl/generic_object_factory.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "util/factory_impl.h"

#include "service_fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using oru_test::ServicesLocator;

// The two interfaces return different numbers, so a call through a wrongly adjusted pointer shows
// up as a wrong answer.
struct IFirst : oru::IObject {
    static constexpr oru::iid_t IID = 0x1001;
    virtual int First() = 0;
};
struct ISecond : oru::IObject {
    static constexpr oru::iid_t IID = 0x1002;
    virtual int Second() = 0;
};

// Has two IObject bases, so a conversion to IObject must first name one of them, as the casts to
// IFirst in the tests do. Both share the one reference count of the wrapper.
class TwoFaces : public IFirst, public ISecond {
public:
    // ISecond is listed twice: the first entry with an id wins.
    using interfaces = oru::interface_list<IFirst, ISecond, ISecond>;
    // With fail set the constructor throws, which lets a test look at what Create does with a
    // half-built object.
    explicit TwoFaces(bool fail = false) {
        if (fail)
            throw std::runtime_error("refused");
    }
    int First() override { return 1; }
    int Second() override { return 2; }
};

// Reads the count without changing it: AddRef raises it, and Release returns the value it had
// before. The caller must hold a reference, or the Release would end the object.
std::int32_t RefCount(oru::IObject* object) {
    object->AddRef();
    return object->Release();
}

TEST(ObjectModel, QueryInterfaceFollowsTheTable) {
    auto* object = oru::Object<TwoFaces>::New(nullptr);
    EXPECT_EQ(RefCount(static_cast<IFirst*>(object)), 1);

    struct Case {
        oru::iid_t iid;
        oru::ResultCode rc;
        int answer; // 1 IFirst, 2 ISecond, 0 nothing
    };
    const Case cases[] = {{0, 0, 1},
                          {IFirst::IID, 0, 1},
                          {ISecond::IID, 0, 2},
                          {0x1003, oru::codes::interface_not_supported, 0}};
    for (const auto& c : cases) {
        // A non-null start value shows that a failed query sets the output to null.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->QueryInterface(c.iid, &out), c.rc) << c.iid;
        if (c.answer == 1) {
            // A void pointer carries no type, so the cast must name the very interface that was
            // asked for. Id 0 yields the first one listed, IFirst.
            EXPECT_EQ(static_cast<IFirst*>(out)->First(), 1);
        } else if (c.answer == 2) {
            EXPECT_EQ(static_cast<ISecond*>(out)->Second(), 2);
        } else {
            EXPECT_EQ(out, nullptr);
        }
        // Each successful query added a reference. Releasing through IFirst is right for ISecond
        // as well, because the count is shared; the check after the loop finds 1 again.
        if (c.rc == 0)
            static_cast<oru::IObject*>(static_cast<IFirst*>(object))->Release();
    }
    EXPECT_EQ(RefCount(static_cast<IFirst*>(object)), 1);
    EXPECT_EQ(object->Release(), 0);
}

TEST(ObjectModel, LiveObjectCountFollowsConstructionAndDestruction) {
    const auto before = oru::ObjectModuleAutoLock::Count();
    auto* object = oru::Object<TwoFaces>::New(nullptr);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before + 1);
    object->Release();
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before);
}

TEST(ObjectModel, AThrowingConstructorLeavesNothingAndIsTraced) {
    ServicesLocator locator;
    const auto before = oru::ObjectModuleAutoLock::Count();
    oru::Object<TwoFaces>* out = nullptr;
    // The last argument goes on to the constructor. A standard exception becomes
    // unknown_exception, and its text goes to the locator's tracer at level 300.
    EXPECT_EQ(oru::Object<TwoFaces>::Create(&locator, &out, true), oru::codes::unknown_exception);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before);
    ASSERT_EQ(locator.tracer.lines.size(), 1u);
    EXPECT_EQ(locator.tracer.lines[0], "Exception during object construction: refused");
    EXPECT_EQ(locator.tracer.requests[0].level, 300u);
    // Without a locator the exception is only turned into its code.
    EXPECT_EQ(oru::Object<TwoFaces>::Create(nullptr, &out, true), oru::codes::unknown_exception);
    // Without the extra argument the constructor does not throw, so this object exists and its one
    // reference has to be released.
    EXPECT_EQ(oru::Object<TwoFaces>::Create(nullptr, &out), 0);
    out->Release();
}

// A locator-policy class that records its destruction.
std::vector<std::string> kept_log;

// The base class is built from the locator and supplies Tracer(). The log is written in the
// destructor, so tests can still see the destruction when the object is gone.
class Kept : public oru::CompositeServiceStrategyHelper, public IFirst {
public:
    using interfaces = oru::interface_list<IFirst>;
    explicit Kept(oru::IServiceLocator* locator)
        : CompositeServiceStrategyHelper(locator) {}
    ~Kept() { kept_log.push_back("destroyed"); }
    int First() override { return 7; }
    // Fails once the log holds anything.
    oru::ResultCode Initialize() { return kept_log.empty() ? 0 : oru::codes::not_ready; }
};

TEST(ObjectModel, LocatorPolicyTakesMemoryAndServicesFromTheLocator) {
    ServicesLocator locator;
    kept_log.clear();
    auto* object = oru::Object<Kept, oru::LocatorObjectFactory>::New(&locator);
    EXPECT_EQ(locator.allocator.allocs, 1);
    // The block has the size of the whole wrapper, not just that of Kept, since both are built in
    // one piece.
    EXPECT_EQ(locator.allocator.sizes[0], sizeof(oru::Object<Kept, oru::LocatorObjectFactory>));
    // Each count is the fake's own 1 plus one reference held by the live object. All three go back
    // to 1 after the release below, and the block returns to the allocator.
    EXPECT_EQ(locator.refs, 2);
    EXPECT_EQ(locator.tracer.refs, 2);
    EXPECT_EQ(locator.allocator.refs, 2);
    EXPECT_EQ(object->Tracer(), &locator.tracer);
    object->Release();
    EXPECT_EQ(kept_log, std::vector<std::string>{"destroyed"});
    EXPECT_EQ(locator.allocator.live_blocks(), 0);
    EXPECT_EQ(locator.refs, 1);
    EXPECT_EQ(locator.tracer.refs, 1);
    EXPECT_EQ(locator.allocator.refs, 1);
}

TEST(ObjectModel, LocatorPolicyFailures) {
    struct Case {
        const char* name;
        bool allocator, tracer, fail_alloc;
        oru::ResultCode rc;
    };
    // Each case breaks one need of the construction: the allocator, the tracer or the memory.
    // Whichever fails, no block, no reference and no live object may remain.
    const Case cases[] = {
        {"no allocator", false, true, false, oru::codes::interface_not_supported},
        {"no tracer", true, false, false, oru::codes::interface_not_supported},
        {"no memory", true, true, true, oru::codes::out_of_memory},
    };
    for (const auto& c : cases) {
        ServicesLocator locator;
        locator.has_allocator = c.allocator;
        locator.has_tracer = c.tracer;
        locator.allocator.fail = c.fail_alloc;
        oru::Object<Kept, oru::LocatorObjectFactory>* out = nullptr;
        const auto before = oru::ObjectModuleAutoLock::Count();
        // The outer parentheses keep the comma of the template arguments from splitting the
        // macro's arguments.
        EXPECT_EQ((oru::Object<Kept, oru::LocatorObjectFactory>::Create(&locator, &out)), c.rc) << c.name;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before);
        EXPECT_EQ(locator.allocator.live_blocks(), 0) << c.name;
        EXPECT_EQ(locator.refs, 1) << c.name;
        EXPECT_EQ(locator.allocator.refs, 1) << c.name;
    }
}

TEST(ObjectModel, GenericFactoryHandsOutTheOnlyReference) {
    ServicesLocator locator;
    // The log must be empty for the first Initialize to succeed. Destroying that object adds an
    // entry, which makes the second Initialize fail.
    kept_log.clear();
    auto* factory = oru::Object<oru::GenericObjectFactory<Kept>>::New(nullptr);
    void* out = nullptr;
    ASSERT_EQ(factory->CreateInstance(&locator, IFirst::IID, &out), 0);
    auto* first = static_cast<IFirst*>(out);
    EXPECT_EQ(first->First(), 7);
    // Getting 0 shows that the factory kept no reference of its own.
    EXPECT_EQ(first->Release(), 0);
    // A failing initialisation (the log is no longer empty) releases the object and is returned.
    out = nullptr;
    EXPECT_EQ(factory->CreateInstance(&locator, IFirst::IID, &out), oru::codes::not_ready);
    EXPECT_EQ(out, nullptr);
    // One entry comes from the first object and one from the second, which was destroyed after its
    // failed Initialize.
    EXPECT_EQ(kept_log.size(), 2u);
    EXPECT_EQ(locator.allocator.live_blocks(), 0);
    EXPECT_EQ(locator.refs, 1);
    factory->Release();
}

TEST(ObjectModel, ProcessHeapObjectsAreCounted) {
    const auto before = oru::ObjectModuleAutoLock::Count();
    auto* object = oru::detail::ObjectImpl<TwoFaces, oru::abi_v2_allocator>::New(nullptr);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before + 1);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before);
}

// A class whose creator adds the first reference.
class Uncounted : public IFirst {
public:
    using interfaces = oru::interface_list<IFirst>;
    // Replaces the usual start at 1. Until the creator calls AddRef the object is owned by nobody,
    // yet it already counts as live.
    static constexpr std::int32_t initial_references = 0;
    int First() override { return 3; }
};

TEST(ObjectModel, AClassMayStartWithNoReference) {
    const auto before = oru::ObjectModuleAutoLock::Count();
    auto* object = oru::Object<Uncounted>::New(nullptr);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before + 1);
    // The first AddRef gives 1, and the Release that follows destroys the object.
    EXPECT_EQ(object->AddRef(), 1);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before);
}

// A process-heap class made from the locator; it refuses a locator without an allocator.
class FromLocator : public IFirst {
public:
    using interfaces = oru::interface_list<IFirst>;
    explicit FromLocator(oru::IServiceLocator* locator)
        : m_allocator(oru::GetInterface<oru::IAllocator>(locator)) {}
    int First() override { return 5; }

private:
    // Holds a reference for the object's lifetime. The lookup in the constructor throws when the
    // locator has no allocator.
    oru::objptr_t<oru::IAllocator> m_allocator;
};

TEST(ObjectModel, GenericObject2FactoryBuildsOnTheProcessHeap) {
    ServicesLocator locator;
    const auto before = oru::ObjectModuleAutoLock::Count();
    auto* factory = oru::Object<oru::GenericObject2Factory<FromLocator>>::New(nullptr);
    void* out = nullptr;
    ASSERT_EQ(factory->CreateInstance(&locator, 0, &out), 0);
    EXPECT_EQ(locator.allocator.allocs, 0); // not on the locator's allocator
    auto* first = static_cast<IFirst*>(out);
    EXPECT_EQ(first->First(), 5);
    EXPECT_EQ(first->Release(), 0);
    // A refused interface destroys the new object again.
    EXPECT_EQ(factory->CreateInstance(&locator, ISecond::IID, &out), oru::codes::interface_not_supported);
    // Nothing of the refused object is left. The one above the start value is the factory, still
    // held by this test.
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before + 1); // the factory alone
    // A construction that throws is traced with the factory's context text.
    locator.has_allocator = false;
    // The code of the failed lookup comes through unchanged, unlike the runtime_error above, which
    // was turned into unknown_exception.
    EXPECT_EQ(factory->CreateInstance(&locator, IFirst::IID, &out), oru::codes::interface_not_supported);
    ASSERT_EQ(locator.tracer.lines.size(), 1u);
    EXPECT_EQ(locator.tracer.lines[0].rfind("Object2Factory", 0), 0u) << locator.tracer.lines[0];
    factory->Release();
    EXPECT_EQ(oru::ObjectModuleAutoLock::Count(), before);
}

// IShutdown comes first in the interface list, so it is the answer to id 0.
class Member : public oru::IShutdown, public oru::IServiceLocator {
public:
    using interfaces = oru::interface_list<oru::IShutdown, oru::IServiceLocator>;
    // The counter lives outside the object, because it is read after the member has been
    // destroyed.
    explicit Member(int* shutdowns)
        : m_shutdowns(shutdowns) {}
    oru::ResultCode Shutdown() override {
        ++*m_shutdowns;
        return 0;
    }
    oru::ResultCode GetInterface(oru::iid_t, std::uint32_t, void**) override { return oru::codes::not_found; }

private:
    int* m_shutdowns;
};

TEST(ObjectModel, AutoObjectCountsNothingAndShutsDownFirst) {
    int shutdowns = 0;
    {
        oru::AutoObject<Member> member(&shutdowns);
        // AddRef and Release change nothing here and return 0: the scope decides the lifetime, and
        // even an unmatched Release does not destroy the member.
        EXPECT_EQ(member.AddRef(), 0);
        EXPECT_EQ(member.Release(), 0);
        EXPECT_EQ(member.Release(), 0);
        void* out = nullptr;
        EXPECT_EQ(member.QueryInterface(0, &out), 0);
        EXPECT_EQ(out, static_cast<oru::IShutdown*>(&member));
        EXPECT_EQ(member.QueryInterface(oru::IServiceLocator::IID, &out), 0);
        EXPECT_EQ(out, static_cast<oru::IServiceLocator*>(&member));
        EXPECT_EQ(member.QueryInterface(oru::IAllocator::IID, &out), oru::codes::interface_not_supported);
        EXPECT_EQ(shutdowns, 0);
    }
    // The end of the scope called Shutdown exactly once, with no call from the test.
    EXPECT_EQ(shutdowns, 1);
}

TEST(ObjectModel, ObjptrCountsCopiesAndAssignments) {
    // Each starts with one reference of its own, which stays until the end, so the counts below
    // are that 1 plus the pointers in use.
    oru_test::CountingAllocator a, b;
    {
        oru::objptr_t<oru::IAllocator> p(&a);
        EXPECT_EQ(a.refs, 2);
        oru::objptr_t<oru::IAllocator> q = p;
        EXPECT_EQ(a.refs, 3);
        // q gives up its reference to a, 3 to 2. The temporary is gone by the next line, so b
        // counts only itself and q, 2.
        q = oru::objptr_t<oru::IAllocator>(&b);
        EXPECT_EQ(a.refs, 2);
        EXPECT_EQ(b.refs, 2);
        const auto& same = q;
        // The reference must survive even though the old and the new value are the same object;
        // the count stays 2.
        q = same; // self-assignment keeps the reference
        EXPECT_EQ(b.refs, 2);
        oru::objptr_t<oru::IAllocator> empty;
        empty = oru::objptr_t<oru::IAllocator>();
        EXPECT_FALSE(empty);
        // Attach adds no reference but its destructor releases one. This AddRef provides it: 2
        // becomes 3, and stays 3 after Attach.
        b.AddRef();
        auto attached = oru::objptr_t<oru::IAllocator>::Attach(&b);
        EXPECT_EQ(b.refs, 3);
    }
    EXPECT_EQ(a.refs, 1);
    EXPECT_EQ(b.refs, 1);
}

// Adds the Initialize step that the generic factory runs on a new object and that TwoFaces lacks.
struct TwoFacesInit : TwoFaces {
    oru::ResultCode Initialize() { return 0; }
};

// Module entry points for FactoryImpl.
struct Entries {
    static inline oru::IServiceLocator* seen_locator = nullptr;
    static inline oru::IObject* stored = nullptr;
    // Records the locator it was given and passes a stored object back through the parameters. Its
    // result is an IFirst pointer with one reference; turning it into the requested interface is
    // left to the caller.
    static oru::ResultCode CreateObject(oru::clsid_t clsid, oru::CreationParameters* p, oru::IObject** out) {
        seen_locator = p->locator;
        EXPECT_EQ(clsid, 0x42u);
        EXPECT_EQ(p->caller_objects[0], nullptr);
        p->stored_object = stored;
        *out = static_cast<IFirst*>(oru::Object<TwoFaces>::New(nullptr));
        return 0;
    }
    static oru::ResultCode GetFactory(oru::IServiceLocator*, oru::clsid_t clsid, oru::IObjectFactory** out) {
        // Knows only the class id 0x42, the one the tests give to FactoryImpl.
        if (clsid != 0x42)
            return oru::codes::class_not_found;
        *out = oru::Object<oru::GenericObjectFactory<TwoFaces, oru::Object<TwoFacesInit>>>::New(nullptr);
        return 0;
    }
};

TEST(ObjectFactory, FactoryImplPathsAndTheirResults) {
    ServicesLocator locator;
    auto* none = oru::Object<oru_helpers::FactoryImpl>::New(nullptr, 0x42u, nullptr, nullptr);
    void* out = nullptr;
    // With neither entry present the two paths fail with different codes, so a caller can tell
    // them apart.
    EXPECT_EQ(none->CreateInstance(&locator, 0, &out), oru::codes::not_implemented);
    EXPECT_EQ(none->CreateObject(&locator, nullptr, 0, &out), oru::codes::class_not_found);
    none->Release();

    auto* both = oru::Object<oru_helpers::FactoryImpl>::New(nullptr, 0x42u, &Entries::GetFactory,
                                                            &Entries::CreateObject);
    oru_test::CountingAllocator stored;
    Entries::stored = &stored;
    // Stands for the reference that CreateObject hands over in stored_object. It goes from 1 to 2
    // here, and FactoryImpl has to bring it back to 1.
    stored.AddRef();
    ASSERT_EQ(both->CreateObject(&locator, nullptr, ISecond::IID, &out), 0);
    EXPECT_EQ(Entries::seen_locator, &locator);
    EXPECT_EQ(stored.refs, 1); // the stored reference was released
    EXPECT_EQ(static_cast<ISecond*>(out)->Second(), 2);
    // Getting 0 shows that the entry's first reference was dropped after the query for ISecond,
    // leaving only the one handed to the test.
    EXPECT_EQ(static_cast<ISecond*>(out)->Release(), 0);

    ASSERT_EQ(both->CreateInstance(&locator, IFirst::IID, &out), 0);
    EXPECT_EQ(static_cast<IFirst*>(out)->Release(), 0);
    // The entry itself succeeds here; it is the query for the unknown interface that fails, and
    // its code is returned.
    EXPECT_EQ(both->CreateObject(&locator, nullptr, 0x9999, &out), oru::codes::interface_not_supported);
    both->Release();
}

TEST(ObjectFactory, CreateInstanceThroughTheRegistry) {
    ServicesLocator locator;
    void* out = nullptr;
    // No factory is registered yet, so the lookup fails before anything is built.
    EXPECT_EQ(oru::CreateInstance(&locator, 0x42, IFirst::IID, &out), oru::codes::not_supported);
    auto* factory = oru::Object<oru_helpers::FactoryImpl>::New(nullptr, 0x42u, &Entries::GetFactory, nullptr);
    locator.registry.RegisterFactory(0x42, factory);
    // The registry holds its own reference, so 1 remains after the test lets go, and the factory
    // stays usable.
    EXPECT_EQ(factory->Release(), 1);
    ASSERT_EQ(oru::CreateInstance(&locator, 0x42, IFirst::IID, &out), 0);
    EXPECT_EQ(static_cast<IFirst*>(out)->Release(), 0);
    EXPECT_EQ(oru::CreateInstance(&locator, 0x42, 0x7777, &out), oru::codes::interface_not_supported);
    // Each call to CreateInstance must give back the registry it fetched, in the failing cases
    // too.
    EXPECT_EQ(locator.registry.refs, 1);
}

} // namespace
