// TvsHasherFactoryImpl (class 0xd9ac82be): the service that makes the framework hashers.
#pragma once

#include "common_objects/core_library_object_base.h"
#include "common_objects/tracer_holder.h"
#include "rtl/object_impl.h"
#include "tvs/itvs_hasher_factory.h"

namespace crypto::tvs::service {

class TvsHasherFactoryImpl : public common_objects::TracerHolder,
                             public common_objects::CoreLibraryObjectBase,
                             public ITvsHasherFactory {
public:
    using interfaces = oru::interface_list<ITvsHasherFactory>;

    // Takes the locator's tracer; throws oru::GetInterfaceException without one.
    explicit TvsHasherFactoryImpl(oru::IServiceLocator* locator);
    ~TvsHasherFactoryImpl();

    oru::ResultCode CreateHasher(TvsHashAlgorithm algorithm, ITvsHasher** hasher) noexcept override;
};

using TvsHasherFactoryObject = oru::Object<TvsHasherFactoryImpl, oru::abi_v2_allocator>;

} // namespace crypto::tvs::service
