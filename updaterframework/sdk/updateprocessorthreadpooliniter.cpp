/*
 * Initialises an already created thread pool with fixed parameters, and refuses the route that
 * would create the object itself.
 */
#include "updateprocessorthreadpooliniter.h"

#include "rtl/objptr.h"
#include "services/thread_pool.h"

namespace {
constexpr oru::ThreadPoolParams thread_pool_params{0, 8, 0, false, 0, 0, 0x1000000, 100};
} // namespace

oru::ResultCode ThreadPoolIniter::Construct(oru::IObject* object) {
    if (!object)
        return oru::codes::unspecified_error;
    oru::objptr_t<oru::IThreadPool> pool;
    // A query that succeeds with a null pointer counts as a failure too, so pool can be used
    // below.
    if (oru::Failed(oru::QueryInterface(object, pool)) || !pool)
        return oru::codes::unspecified_error;
    return pool->Initialize(&thread_pool_params, 0);
}

oru::ResultCode ThreadPoolIniter::ConstructV2(oru::IServiceLocator*, oru::CreateObjectFunction, oru::clsid_t,
                                              oru::IObject**) {
    return oru::codes::not_supported;
}
