// ITvsHasherFactory: the service that hands out Streebog hashers (class 0xd9ac82be).
#pragma once

#include "tvs/itvs_hasher.h"

namespace oru {
struct IServiceLocator;
}

struct ITvsHasherFactory : oru::IObject {
    static constexpr oru::iid_t IID = 0x098d0509;

    // A new started hasher for tvsGost3411_2012_256 or tvsGost3411_2012_512 (0x80000046 for any other
    // id; `*hasher` is then left alone). On success what `*hasher` held is released.
    virtual oru::ResultCode CreateHasher(TvsHashAlgorithm algorithm, ITvsHasher** hasher) = 0;

protected:
    ~ITvsHasherFactory() = default;
};

namespace crypto::tvs::service {

constexpr oru::clsid_t hasher_factory_class = 0xd9ac82be;

// The creation of the hasher factory over the locator (its tracer is looked up there): 0 and the new
// factory (one reference) in `*out`; a failure, such as the lookup's code for a missing tracer, is
// traced through the locator with "oruCreateObject: " and returned, `*out` untouched.
oru::ResultCode CreateHasherFactory(oru::IServiceLocator* locator, oru::IObject** out) noexcept;

} // namespace crypto::tvs::service
