/*
 * Hands out the stored values of one check through getters that share a single helper; the stored
 * result is const, so repeated calls give the same answer.
 */
#include "service/verification_result_impl.h"

namespace crypto::tvs::service {

namespace {

// T is deduced from both arguments, so a getter compiles only if its out pointer and the stored
// field have the same type; no value is silently narrowed.
template <class T>
oru::ResultCode Put(T* out, T value) noexcept {
    if (!out)
        return oru::codes::invalid_argument;
    *out = value;
    return oru::codes::no_error;
}

} // namespace

oru::ResultCode TvsVerificationResultImpl::VerificationResultFlags(std::uint32_t* flags) noexcept {
    return Put(flags, m_result.flags);
}

oru::ResultCode TvsVerificationResultImpl::CheckedContentSize(std::uint64_t* size) noexcept {
    return Put(size, m_result.checked_content_size);
}

oru::ResultCode TvsVerificationResultImpl::EmbeddedSignatureContainerSize(std::uint64_t* size) noexcept {
    return Put(size, m_result.embedded_container_size);
}

oru::ResultCode TvsVerificationResultImpl::FileFormat(TvsFileFormat* format) noexcept {
    return Put(format, m_result.file_format);
}

} // namespace crypto::tvs::service
