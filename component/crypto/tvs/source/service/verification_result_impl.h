// TvsVerificationResultImpl: the four values of one finished check, fixed when it is made.
#pragma once

#include "rtl/object_impl.h"
#include "tvs/itvs_verification_result.h"
#include "tvs/tvs_callbacks.h"

namespace crypto::tvs::service {

class TvsVerificationResultImpl : public ITvsVerificationResult {
public:
    using interfaces = oru::interface_list<ITvsVerificationResult>;

    explicit TvsVerificationResultImpl(const TvsVerificationResult& result) noexcept
        : m_result(result) {}

    // Each writes its value and returns 0 (0x80000046 for a null out pointer).
    oru::ResultCode VerificationResultFlags(std::uint32_t* flags) noexcept override;
    oru::ResultCode CheckedContentSize(std::uint64_t* size) noexcept override;
    oru::ResultCode EmbeddedSignatureContainerSize(std::uint64_t* size) noexcept override;
    oru::ResultCode FileFormat(TvsFileFormat* format) noexcept override;

private:
    const TvsVerificationResult m_result;
};

using TvsVerificationResultObject = oru::Object<TvsVerificationResultImpl, oru::abi_v2_allocator>;

} // namespace crypto::tvs::service
