// Writing a result code into a trace line.
#pragma once

#include "rtl/result_code.h"
#include "util/trace_line.h"

namespace oru::trace {

// A result code with an optional function that gives its text.
struct ResultPrinter {
    ResultCode code;
    ResultCodeText (*text)(ResultCode) = nullptr;
};

// "0x" and the code as eight lower-case hexadecimal digits; then, when the text function gives a
// non-empty text, " (", that text and ")".
void PutResult(TraceLine& line, const ResultPrinter& result);

// "0x", eight lower-case hexadecimal digits, " (", the code's text ("Unknown result code" for a code
// without one), ")". The text is widened from the locale's multibyte text and written as UTF-8; a
// failing conversion throws std::bad_alloc (out of memory) or std::bad_cast.
void PutResultWithText(TraceLine& line, ResultCode code);

} // namespace oru::trace
