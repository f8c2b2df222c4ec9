// The protected form of the module: version byte, nonce, AES-256-GCM ciphertext and tag (see
// protection_ids.h).
#pragma once

#include "rtl/vector.h"

#include <cstdint>

namespace protection_module {

// The protected form of [first, last) under the user's key. Throws oru::ResultCodeException.
oru::types::vector_t<std::uint8_t> Seal(const std::uint8_t* first, const std::uint8_t* last);

// The bytes of the protected form in [first, last). Throws oru::ResultCodeException: 0x8000005c
// "Invalid size" for a form shorter than version, nonce and tag; 0x8000005b "Invalid version" for
// another version byte; 0x8000005a "Invalid signature" when the tag does not check (changed bytes, or
// another user's key). No byte of a refused form's plain text is handed out.
oru::types::vector_t<std::uint8_t> Open(const std::uint8_t* first, const std::uint8_t* last);

} // namespace protection_module
