// Fakes for the object-model tests: a locator that answers an allocator, a tracer and a factory
// registry of its own, and a tracer that keeps its lines.
#pragma once

#include "rtl/factory_registry.h"
#include "rtl/object_factory.h"
#include "rtl/service_locator.h"

#include "fakes.h"

#include <map>

namespace oru_test {

class FakeRegistry : public CountedFake<oru::IFactoryRegistry> {
public:
    oru::ResultCode RegisterFactory(oru::clsid_t clsid, oru::IObjectFactory* factory) override {
        if (factories.count(clsid))
            return oru::codes::false_result;
        factory->AddRef();
        factories[clsid] = factory;
        return 0;
    }
    oru::ResultCode UnregisterFactory(oru::clsid_t clsid) override {
        auto it = factories.find(clsid);
        if (it == factories.end())
            return oru::codes::false_result;
        it->second->Release();
        factories.erase(it);
        return 0;
    }
    oru::ResultCode GetFactory(oru::clsid_t clsid, oru::IObjectFactory** out) override {
        auto it = factories.find(clsid);
        if (it == factories.end())
            return oru::codes::not_supported;
        it->second->AddRef();
        *out = it->second;
        return 0;
    }
    ~FakeRegistry() {
        for (auto& [id, f] : factories)
            f->Release();
    }

    std::map<oru::clsid_t, oru::IObjectFactory*> factories;
};

// Answers oru::IAllocator, oru::ITracer and oru::IFactoryRegistry with key 0 and counts its references.
class ServicesLocator : public CountedFake<oru::IServiceLocator> {
public:
    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t, void** out) override {
        oru::IObject* found = nullptr;
        if (iid == oru::IAllocator::IID && has_allocator)
            found = &allocator;
        else if (iid == oru::ITracer::IID && has_tracer)
            found = &tracer;
        else if (iid == oru::IFactoryRegistry::IID)
            found = &registry;
        if (!found)
            return oru::codes::interface_not_supported;
        found->AddRef();
        *out = found;
        return 0;
    }

    bool has_allocator = true;
    bool has_tracer = true;
    CountingAllocator allocator;
    RecordingTracer tracer;
    FakeRegistry registry;
};

} // namespace oru_test
