// TvsHasherImpl: the framework hasher over one core hasher. Every operation is traced in the service
// layer's form; no exception leaves an operation.
#pragma once

#include "common_objects/core_library_object_base.h"
#include "common_objects/tracer_holder.h"
#include "rtl/object_impl.h"
#include "tvs/itvs_hasher.h"
#include "tvs/tvs_hasher.h"

namespace crypto::tvs::service {

class TvsHasherImpl : public common_objects::TracerHolder,
                      public common_objects::CoreLibraryObjectBase,
                      public ITvsHasher {
public:
    using interfaces = oru::interface_list<ITvsHasher>;

    // Throws oru::ResultCodeException when the library count or the core refuses (0x80000046 for an
    // algorithm other than 1 and 2).
    TvsHasherImpl(oru::ITracer* tracer, TvsHashAlgorithm algorithm);
    ~TvsHasherImpl();

    oru::ResultCode Reset() noexcept override;
    oru::ResultCode Update(TvsByteRange data) noexcept override;
    std::uint32_t GetDigestLength() noexcept override;
    TvsHashAlgorithm GetDigestAlgorithmType() noexcept override;
    oru::ResultCode FinalizeDigest(TvsOutputRange digest) noexcept override;
    oru::ResultCode FinalizeDigestWithAdditionalContent(TvsByteRange additional_content,
                                                        TvsOutputRange digest) noexcept override;

private:
    TvsResult FinalizeWithAdditionalContent(const std::uint8_t* content, std::size_t content_size,
                                            std::uint8_t* digest, std::size_t size) noexcept;

    TvsHasher* m_core;
};

using TvsHasherObject = oru::Object<TvsHasherImpl, oru::abi_v2_allocator>;

// The factory's CreateHasher: 0x80000046 without a tracer (no line); otherwise a new hasher into
// `*hasher`, releasing what it held; failures leave `*hasher` alone.
oru::ResultCode TvsCreateHasher(oru::ITracer* tracer, TvsHashAlgorithm algorithm,
                                ITvsHasher** hasher) noexcept;

} // namespace crypto::tvs::service
