/*
 * Lets a caller obtain hashers through an oru::IServiceLocator. CreateHasherFactory builds the
 * factory around the locator's tracer, and CreateHasher passes that tracer on to TvsCreateHasher,
 * which does the work. Both report through result codes.
 */
#include "service/hasher_factory_impl.h"

#include "rtl/service_locator.h"
#include "service/hasher_impl.h"
#include "tvs/tvs_trace.h"

namespace crypto::tvs::service {

TvsHasherFactoryImpl::TvsHasherFactoryImpl(oru::IServiceLocator* locator)
    : TracerHolder(oru::GetTracer(locator).get())
    , CoreLibraryObjectBase(Tracer()) {
    TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
    if (line)
        line.Text("Created hasher factory=").Address(static_cast<ITvsHasherFactory*>(this)).Commit();
}

TvsHasherFactoryImpl::~TvsHasherFactoryImpl() {
    TVS_TRACE_LINE(line, Tracer(), oru::trace::level_info);
    if (line)
        line.Text("Destroyed hasher factory=").Address(static_cast<ITvsHasherFactory*>(this)).Commit();
}

oru::ResultCode TvsHasherFactoryImpl::CreateHasher(TvsHashAlgorithm algorithm, ITvsHasher** hasher) noexcept {
    return TvsCreateHasher(Tracer(), algorithm, hasher);
}

oru::ResultCode CreateHasherFactory(oru::IServiceLocator* locator, oru::IObject** out) noexcept {
    if (!out)
        return oru::codes::invalid_argument;
    try {
        // The second locator is the constructor's argument. The constructor throws when no tracer
        // is found, and *out is written after New returns, so a failure leaves it as it was.
        ITvsHasherFactory* factory = TvsHasherFactoryObject::New(locator, locator);
        *out = factory;
        return oru::codes::no_error;
    } catch (...) {
        return oru::HandleCurrentException(locator, "oruCreateObject: ");
    }
}

} // namespace crypto::tvs::service
