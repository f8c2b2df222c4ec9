// Values of the XML storage: a variant as attribute text and back.
//
// Text forms: bool "true"/"false" (read also "1"/"0", any case); integers in decimal (read also
// hexadecimal with "0x" or "0X"); double in the shortest decimal form that reads back the same;
// date-time as the decimal count of 100 ns ticks; narrow strings as their bytes (which must be
// UTF-8), UTF-16 strings as UTF-8; byte ranges and byte vectors as lower-case hexadecimal digits.
// The pointer forms (0x4000 + type) are read and written through their pointer.
//
// The text does not record its type: a read converts the text to the type the caller's variant
// holds, and an empty variant becomes a UTF-16 string.
//
// Failures: 0x80000040 "Unexpected" for text that does not fit the type (an integer out of range
// included), 0x80000046 for a text that XML cannot carry, 0x80000062 "Out of space" for bytes that do
// not fit a byte range, 0x8000006B "Not initialized" for types without a text form (null, interface
// pointers, typed objects).
#pragma once

#include "rtl/storage.h"
#include "rtl/variant.h"

#include <string>

namespace tl_service::xml {

oru::ResultCode ValueToText(const oru::types::variant_t& value, oru::IValueConverter* converter,
                            std::string& text);

oru::ResultCode TextToValue(const std::string& text, oru::IValueConverter* converter,
                            oru::types::variant_t& value);

} // namespace tl_service::xml
