// The protection adaptors: the proxy credentials are protected and unprotected through two outside
// services that a service locator hands out, the text codec (oru::ITextCodec) and the
// data-protection service (oru::IDataProtection). The adaptors hold no key and no secret of their own;
// every buffer they fill with a text in the clear is a wiping vector.
//
// A text is a byte range holding its UTF-16 units followed by one NUL unit (2 x (length + 1) bytes).
//
// Failures, as result codes (no exception leaves an adaptor):
//   no service locator (or no output)   0x80000046 "Invalid argument", nothing else happens;
//   a service the locator does not have the locator's code;
//   a locator that hands out null        0x80000072 "Unknown exception";
//   a service operation that throws      the code the exception carries;
//   no memory                            0x80000041 "Out of memory".
// On failure the output of Protect and Unprotect is empty; a protected string is left as it was.
#pragma once

#include "wiping_byte_vector.h"

#include "rtl/result_code.h"
#include "rtl/text_codec.h"

#include <QString>

#include <cstdint>

namespace oru {
struct IServiceLocator;
}

namespace crypto_utils {

// The protected bytes of the text in [first, last): the codec encodes it, the data-protection
// service protects the encoding. The codec is obtained first; without it the data-protection service
// is not asked for.
oru::ResultCode Protect(const std::uint8_t* first, const std::uint8_t* last, oru::IServiceLocator* locator,
                        wiping_byte_vector_t& out) noexcept;

// The text (UTF-16 units and the NUL unit, as bytes) of the protected bytes in [first, last): the
// data-protection service restores the encoding, the codec decodes it.
oru::ResultCode Unprotect(const std::uint8_t* first, const std::uint8_t* last, oru::IServiceLocator* locator,
                          wiping_byte_vector_t& out) noexcept;

// The update engine's protected string of `text` into `out`, built by the codec from the text's
// UTF-16 units and a NUL unit (an empty text passes the 2-byte NUL unit).
oru::ResultCode MakeProtectedString(oru::IServiceLocator* locator, const QString& text,
                                    oru::ProtectedString* out) noexcept;

} // namespace crypto_utils
