// The class the test modules provide: a probe object whose answer tells which entry built it.
#pragma once

#include "rtl/object.h"
#include "rtl/object_factory.h"
#include "rtl/object_impl.h"

namespace oru_test {

constexpr oru::clsid_t probe_clsid = 0x7e570001;

struct IProbe : oru::IObject {
    static constexpr oru::iid_t IID = 0x7e57f00d;
    virtual int Answer() = 0;
};

// The answers of a probe built through the get-factory entry and through the create-object entry.
constexpr int factory_answer = 42;
constexpr int create_object_answer = 7;

class Probe : public IProbe {
public:
    using interfaces = oru::interface_list<IProbe>;
    explicit Probe(int answer) noexcept
        : m_answer(answer) {}
    int Answer() override { return m_answer; }

private:
    int m_answer;
};

class ProbeFactory : public oru::IObjectFactory {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory>;
    oru::ResultCode CreateInstance(oru::IServiceLocator*, oru::iid_t iid, void** out) override {
        auto* probe = oru::Object<Probe>::New(nullptr, factory_answer);
        const oru::ResultCode rc = probe->QueryInterface(iid, out);
        probe->Release();
        return rc;
    }
};

inline oru::ResultCode GetProbeFactory(oru::clsid_t clsid, oru::IObjectFactory** out) {
    if (clsid != probe_clsid)
        return oru::codes::not_implemented;
    *out = oru::Object<ProbeFactory>::New(nullptr);
    return oru::codes::no_error;
}

inline oru::ResultCode CreateProbe(oru::clsid_t clsid, oru::IObject** out) {
    if (clsid != probe_clsid)
        return oru::codes::class_not_found;
    *out = static_cast<IProbe*>(oru::Object<Probe>::New(nullptr, create_object_answer));
    return oru::codes::no_error;
}

} // namespace oru_test

#define ORU_TEST_EXPORT extern "C" __attribute__((visibility("default")))
