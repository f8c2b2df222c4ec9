// Counted framework objects and their creation policies.
//
// A class T implements its interfaces (it derives from them) and names the interfaces its
// QueryInterface answers with `using interfaces = oru::interface_list<I1, I2, ...>;`: the table
// searched from its first entry, id 0 mapping to the first interface. oru::Object<T, Policy> adds the
// three oru::IObject operations: an atomic reference count that starts at 1 (or at the class's own
// `static constexpr std::int32_t initial_references`, 0 for a creator that adds the first reference
// itself), the module-wide live-object count, and destruction by the last Release in the way the
// policy took the memory.
//
//   oru::SimpleObjectFactory   the program's general-purpose heap (new/delete);
//   oru::abi_v2_allocator      the process heap (platform::heap_alloc/heap_free), see
//                              oru::detail::ObjectImpl;
//   oru::LocatorObjectFactory  the locator's allocator; T derives from
//                              oru::CompositeServiceStrategyHelper and its constructor takes the
//                              locator first.
//
// oru::AutoObject<T> is a framework object that lives as a member of another object: it counts nothing
// and calls its own oru::IShutdown::Shutdown before T's destructor.
#pragma once

#include "rtl/composite_service_strategy.h"
#include "rtl/exception_to_result.h"
#include "rtl/memory.h"
#include "rtl/object.h"
#include "rtl/shutdown.h"

#include "platform/heap.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

// The live-object count must stay within one module (one shared library) even when several modules
// link the framework statically, so its code is kept out of the dynamic symbol table.
#define ORU_MODULE_LOCAL __attribute__((visibility("hidden")))

namespace oru {

struct IServiceLocator;

// The context text of a construction failure's trace line.
constexpr const char* construction_failure_context = "Exception during object construction: ";

namespace detail {
// The module's live-object counter (hidden: each module has its own).
ORU_MODULE_LOCAL void AddLiveObject() noexcept;
ORU_MODULE_LOCAL void RemoveLiveObject() noexcept;
ORU_MODULE_LOCAL std::int32_t LiveObjects() noexcept;
} // namespace detail

// The module-wide count of live counted objects: one more from the start of an object's construction
// to the end of its destruction (a construction that fails part-way takes its count back).
class ObjectModuleAutoLock {
public:
    ObjectModuleAutoLock() noexcept { detail::AddLiveObject(); }
    ObjectModuleAutoLock(const ObjectModuleAutoLock&) noexcept { detail::AddLiveObject(); }
    ObjectModuleAutoLock& operator=(const ObjectModuleAutoLock&) noexcept = default;
    ~ObjectModuleAutoLock() { detail::RemoveLiveObject(); }

    // The number of live counted objects of this module.
    static std::int32_t Count() noexcept { return detail::LiveObjects(); }
};

namespace detail {

// The count an object starts with: 1, or T::initial_references where the class declares it (0 for the
// classes whose creator adds the first reference itself).
template <class T, class = void>
struct InitialReferences : std::integral_constant<std::int32_t, 1> {};
template <class T>
struct InitialReferences<T, std::void_t<decltype(T::initial_references)>>
    : std::integral_constant<std::int32_t, T::initial_references> {};

// One entry of a class's interface table: an id and how to reach that interface in the object.
struct InterfaceEntry {
    iid_t iid;
    void* (*cast)(void* object) noexcept;
};

template <class T, class I>
void* CastToInterface(void* object) noexcept {
    return static_cast<I*>(static_cast<T*>(object));
}

// The interface of the first entry whose id equals `iid` (object is the T* as void*), else null.
inline void* FindInterface(void* object, iid_t iid, const InterfaceEntry* first,
                           const InterfaceEntry* last) noexcept {
    for (; first != last; ++first)
        if (first->iid == iid)
            return first->cast(object);
    return nullptr;
}

} // namespace detail

template <class First, class... Rest>
struct interface_list {
    template <class T>
    static constexpr detail::InterfaceEntry table[] = {
        {iids::object, &detail::CastToInterface<T, First>},
        {First::IID, &detail::CastToInterface<T, First>},
        {Rest::IID, &detail::CastToInterface<T, Rest>}...,
    };

    // The interface `iid` of `object`, or null.
    template <class T>
    static void* Find(T* object, iid_t iid) noexcept {
        return detail::FindInterface(static_cast<void*>(object), iid, std::begin(table<T>),
                                     std::end(table<T>));
    }
};

// QueryInterface of a class over its table: 0 and one reference added on a hit, else 0x80000001 with
// `*out` set to null.
template <class T, class Self>
ResultCode QueryInterfaceOf(Self* self, iid_t iid, void** out) noexcept {
    if (!out)
        return codes::invalid_argument;
    void* found = T::interfaces::template Find<T>(static_cast<T*>(self), iid);
    *out = found;
    if (!found)
        return codes::interface_not_supported;
    self->AddRef();
    return codes::no_error;
}

// Creation policies: New builds an object of type Obj, Destroy ends it.
struct SimpleObjectFactory {
    template <class Obj, class... A>
    static Obj* New(IServiceLocator*, A&&... args) {
        return new Obj(std::forward<A>(args)...);
    }
    template <class Obj>
    static void Destroy(Obj* object) noexcept {
        delete object;
    }
};

struct LocatorObjectFactory {
    template <class Obj, class... A>
    static Obj* New(IServiceLocator* locator, A&&... args) {
        objptr_t<IAllocator> allocator = GetInterface<IAllocator>(locator);
        void* block = allocator->Alloc(sizeof(Obj));
        if (!block)
            throw std::bad_alloc();
        try {
            return ::new (block) Obj(locator, std::forward<A>(args)...);
        } catch (...) {
            allocator->Free(block);
            throw;
        }
    }
    template <class Obj>
    static void Destroy(Obj* object) noexcept {
        // The destructor releases the object's own allocator reference; this one outlives it.
        objptr_t<IAllocator> allocator(object->Allocator());
        object->~Obj();
        allocator->Free(object);
    }
};

namespace detail {
template <class Policy>
struct PolicyOf {
    using type = Policy;
};
struct ProcessHeapPolicy {
    template <class Obj, class... A>
    static Obj* New(IServiceLocator*, A&&... args) {
        void* block = platform::heap_alloc(sizeof(Obj));
        try {
            return ::new (block) Obj(std::forward<A>(args)...);
        } catch (...) {
            platform::heap_free(block);
            throw;
        }
    }
    template <class Obj>
    static void Destroy(Obj* object) noexcept {
        object->~Obj();
        platform::heap_free(object);
    }
};
template <>
struct PolicyOf<abi_v2_allocator> {
    using type = ProcessHeapPolicy;
};
} // namespace detail

template <class T, class Policy = SimpleObjectFactory>
class Object final : private ObjectModuleAutoLock, public T {
    using policy = typename detail::PolicyOf<Policy>::type;
    static_assert(!std::is_same_v<Policy, LocatorObjectFactory> ||
                      std::is_base_of_v<CompositeServiceStrategyHelper, T>,
                  "classes built with the locator policy keep the locator's services");

public:
    template <class... A>
    explicit Object(A&&... args)
        : T(std::forward<A>(args)...) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::int32_t AddRef() noexcept override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    std::int32_t Release() noexcept override {
        const std::int32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            policy::Destroy(this);
        return left;
    }
    ResultCode QueryInterface(iid_t iid, void** out) noexcept override {
        return QueryInterfaceOf<T>(this, iid, out);
    }

    // A new object with its initial count (1 unless the class says 0), owned by the caller. For the locator
    // policy the locator gives the memory and is T's first constructor argument; the other policies only pass
    // `args` on. Throws what the construction throws; nothing is left behind then.
    template <class... A>
    static Object* New(IServiceLocator* locator, A&&... args) {
        return policy::template New<Object>(locator, std::forward<A>(args)...);
    }

    // The same without exceptions: 0 and the object in `*out`; an exception is traced through the
    // locator's tracer at level 300 with "Exception during object construction: " (only turned into its
    // code without a locator) and its code returned, `*out` untouched.
    template <class... A>
    static ResultCode Create(IServiceLocator* locator, Object** out, A&&... args) noexcept {
        try {
            *out = New(locator, std::forward<A>(args)...);
            return codes::no_error;
        } catch (...) {
            return HandleCurrentException(locator, construction_failure_context);
        }
    }

private:
    ~Object() = default;
    friend policy;

    std::atomic<std::int32_t> m_refs{detail::InitialReferences<T>::value};
};

namespace detail {
// A class built on the process heap.
template <class T, class Policy>
using ObjectImpl = Object<T, Policy>;
} // namespace detail

// The base of oru::AutoObject: AddRef and Release do nothing and return 0; QueryInterface answers from
// T's table without counting. Its destruction runs only T's destructor.
template <class T>
class AutoObjectBase : public T {
public:
    template <class... A>
    explicit AutoObjectBase(A&&... args)
        : T(std::forward<A>(args)...) {}
    AutoObjectBase(const AutoObjectBase&) = delete;
    AutoObjectBase& operator=(const AutoObjectBase&) = delete;

    std::int32_t AddRef() noexcept override { return 0; }
    std::int32_t Release() noexcept override { return 0; }
    ResultCode QueryInterface(iid_t iid, void** out) noexcept override {
        return QueryInterfaceOf<T>(this, iid, out);
    }
};

// A framework object held as a member: T's table starts with oru::IShutdown, and the destruction calls
// oru::IShutdown::Shutdown before T's destructor.
template <class T>
class AutoObject final : public AutoObjectBase<T> {
    static_assert(std::is_base_of_v<IShutdown, T>, "an auto object is shut down before it is destroyed");

public:
    using AutoObjectBase<T>::AutoObjectBase;
    ~AutoObject() { this->T::Shutdown(); }
};

} // namespace oru
