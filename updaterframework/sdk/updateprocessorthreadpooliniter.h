// ThreadPoolIniter: the update processor's constructor caller for the base services' thread pool
// ("services.ThreadPool", class 0x1b494082). The processor offers it to the pool's holder without
// forcing it; since the base services' registration already gives that holder its caller, the offer
// normally answers 1 and the initer stays unused.
#pragma once

#include "rtl/constructor_caller.h"
#include "rtl/object_impl.h"

class ThreadPoolIniter : public oru_helpers::IConstuctorCaller {
public:
    using interfaces = oru::interface_list<oru_helpers::IConstuctorCaller>;

    // Sends the new pool {0, 8, 0, 0, 0, 0, 0x1000000, 100} and 0 through the first operation of its
    // interface 0x0bad44eb: that operation's answer, or 0x8000004b without an object or that interface.
    oru::ResultCode Construct(oru::IObject* object) override;
    // 0x80000042: the pool is never built through a create-object entry.
    oru::ResultCode ConstructV2(oru::IServiceLocator* locator, oru::CreateObjectFunction create,
                                oru::clsid_t clsid, oru::IObject** out) override;

protected:
    ~ThreadPoolIniter() = default;
};

// A new initer on the process heap, one reference held by the caller.
using ThreadPoolIniterObject = oru::Object<ThreadPoolIniter, oru::abi_v2_allocator>;
