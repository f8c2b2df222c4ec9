// Values of the JSON storage: a value node's text and a variant, in both directions.
//
// Text forms by type: bool unquoted true/false; integers unquoted decimal; double unquoted in
// scientific notation with 16 digits after the point (1.5 is 1.5000000000000000e+00); date-time
// quoted "year-MM-dd hh:mm:ss.uuuuuu" (microseconds; the file time with all bits set is ""); narrow
// strings quoted as they are; UTF-16 strings quoted as UTF-8; byte ranges and byte vectors quoted as
// lower-case hexadecimal bytes separated by blanks; the pointer forms as the type they point to.
// Interface pointers and typed objects have no text form (0x8000006B "Not initialized").
//
// Type of an empty variant on read: quoted text is a UTF-16 string (15); unquoted true and false are
// bool; a text with ".", "E" or "e" is a double; a text starting with "-" is 32-bit signed up to
// -2147483647, 64-bit signed up to -9223372036854775807, else a double; any other text is 32-bit
// unsigned up to 4294967295, 64-bit unsigned up to 18446744073709551615, else a double (digit strings
// compared by length, then byte by byte).
//
// Parse failures: 0x80000040 "Unexpected" for text that does not fit its type (an integer out of the
// type's range included), 0x80000046 for malformed UTF-8, 0x80000062 "Out of space" for bytes that do
// not fit a byte range, 0x8000006B for types without a text form, and the code of
// oru::datetime::TimeSystemError for a date the calendar refuses.
#pragma once

#include "rtl/storage.h"
#include "rtl/variant.h"
#include "serialization/json_node.h"

namespace oru::json {

// Fills the node's text and quoted flag from the variant (through the converter when one is given;
// the text is then quoted).
ResultCode WriteValue(ValueNode& node, const types::variant_t& value, IValueConverter* converter);

// Fills the variant from the node (through the converter when one is given; otherwise an empty
// variant first takes its type from the text, which is then parsed by the variant's type).
ResultCode ReadValue(const ValueNode& node, types::variant_t& value, IValueConverter* converter);

// The type an empty variant takes from the text.
std::uint32_t GuessType(const ValueNode& node);

} // namespace oru::json
