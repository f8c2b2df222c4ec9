// The module's data-protection service (class 0x5eb7da7a): AES-256-GCM under the user's key.
#pragma once

#include "rtl/data_protection.h"
#include "rtl/object_impl.h"

namespace protection_module {

class DataProtectionImpl : public oru::IDataProtection {
public:
    using interfaces = oru::interface_list<oru::IDataProtection>;

    // The creation step of the factory: libgcrypt must be usable (0x8000006b otherwise).
    oru::ResultCode Initialize() noexcept;

    oru::types::vector_t<std::uint8_t> Protect(const std::uint8_t* first, const std::uint8_t* last) override;
    oru::types::vector_t<std::uint8_t> Unprotect(const std::uint8_t* first,
                                                 const std::uint8_t* last) override;

protected:
    ~DataProtectionImpl() = default;
};

} // namespace protection_module
