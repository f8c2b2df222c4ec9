// The first base of the object-layer classes: it keeps the object's tracer, so the tracer is stored
// before the core library count is raised and released after it is lowered.
#pragma once

#include "rtl/objptr.h"
#include "rtl/tracer.h"

namespace crypto::tvs::common_objects {

class TracerHolder {
public:
    explicit TracerHolder(oru::ITracer* tracer) noexcept
        : m_tracer(tracer) {}
    oru::ITracer* Tracer() const noexcept { return m_tracer.get(); }

private:
    oru::objptr_t<oru::ITracer> m_tracer;
};

} // namespace crypto::tvs::common_objects
