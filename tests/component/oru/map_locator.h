// A locator for the serialization tests that answers interface ids (key 0) with objects given to it,
// and a minimal counted base for the fakes it serves.
#pragma once

#include "rtl/service_locator.h"

#include "fakes.h"

#include <map>

namespace oru_test {

// A fake framework object on the stack: counts references, answers only its own id.
template <class I>
class StackObject : public I {
public:
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    oru::ResultCode QueryInterface(oru::iid_t iid, void** out) override {
        if (iid != I::IID && iid != 0)
            return oru::codes::interface_not_supported;
        AddRef();
        *out = static_cast<I*>(this);
        return 0;
    }

    std::int32_t refs = 1;
};

class MapLocator : public CountedFake<oru::IServiceLocator> {
public:
    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t, void** out) override {
        auto it = services.find(iid);
        if (it == services.end())
            return missing;
        it->second->AddRef();
        *out = it->second;
        return 0;
    }

    // `object` must be the interface of id `iid`.
    void Add(oru::iid_t iid, oru::IObject* object) { services[iid] = object; }

    oru::ResultCode missing = oru::codes::interface_not_supported;
    std::map<oru::iid_t, oru::IObject*> services;
};

} // namespace oru_test
