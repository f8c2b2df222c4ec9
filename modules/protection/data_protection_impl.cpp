/*
 * Connects the data-protection interface to the AES-GCM functions. Initialize readies libgcrypt,
 * which Seal and Open rely on, and is noexcept, so it turns exceptions into result codes; Protect
 * and Unprotect let them through to the caller.
 */
#include "data_protection_impl.h"

#include "aes_gcm.h"
#include "gcrypt_init.h"

namespace protection_module {

oru::ResultCode DataProtectionImpl::Initialize() noexcept {
    try {
        InitializeGcrypt();
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::types::vector_t<std::uint8_t> DataProtectionImpl::Protect(const std::uint8_t* first,
                                                               const std::uint8_t* last) {
    return Seal(first, last);
}

oru::types::vector_t<std::uint8_t> DataProtectionImpl::Unprotect(const std::uint8_t* first,
                                                                 const std::uint8_t* last) {
    return Open(first, last);
}

} // namespace protection_module
