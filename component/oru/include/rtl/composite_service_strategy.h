// oru::CompositeServiceStrategyHelper: the three references an object keeps from the locator it was
// created with, for its whole life: the locator's allocator, its tracer and the locator itself, taken
// in this order and released in the reverse order (locator, tracer, allocator).
#pragma once

#include "rtl/allocator.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "rtl/tracer.h"

namespace oru {

class CompositeServiceStrategyHelper {
public:
    // Throws oru::GetInterfaceException when the locator has no allocator or no tracer (or is null).
    explicit CompositeServiceStrategyHelper(IServiceLocator* locator)
        : m_allocator(GetInterface<IAllocator>(locator))
        , m_tracer(GetTracer(locator))
        , m_locator(locator) {}

    IAllocator* Allocator() const noexcept { return m_allocator.get(); }
    ITracer* Tracer() const noexcept { return m_tracer.get(); }
    IServiceLocator* Locator() const noexcept { return m_locator.get(); }

private:
    objptr_t<IAllocator> m_allocator;
    objptr_t<ITracer> m_tracer;
    objptr_t<IServiceLocator> m_locator;
};

} // namespace oru
