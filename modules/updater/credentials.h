// The proxy's credentials come as the text codec's protected strings; the engine reads them back in
// the clear only into wiping buffers, for the transfer library's user and password options.
#pragma once

#include "wiping_byte_vector.h"

#include "rtl/result_code.h"
#include "rtl/text_codec.h"

namespace oru {
struct IServiceLocator;
}

namespace updater_engine {

// The text of a protected string (the codec's form: Base64 of the data-protection service's
// protected form) as NUL-terminated UTF-8 in `out`, unprotected through the locator's
// data-protection service and text codec. An empty protected string gives an empty `out`.
oru::ResultCode UnprotectCredential(oru::IServiceLocator* locator, const oru::ProtectedString& text,
                                    crypto_utils::wiping_byte_vector_t* out) noexcept;

} // namespace updater_engine
