// The service layer's view of TvsResult: framework codes both ways and the printed name.
#pragma once

#include "rtl/result_code.h"
#include "tvs/tvs_result.h"

namespace oru::trace {
class TraceLine;
}

// The framework code of a core result: ten results have their own code (-1 0x8000006b, -2
// 0x8000006a, -3 0x80000046, -5 0x80000043, -7 0x80000041, -10 0x80010105, -11 0x8000004c, -13
// 0x8000005a, -14 0x8000005c, -17 0x80000106), every other value (0, 1 and 2 included) 0x8000004b.
oru::ResultCode TvsResultToOru(TvsResult result);

// The core result for a framework failure code: the reverse of the ten codes above, tvsErrUnknown
// for any other failure. A code that is not a failure gives tvsOk.
TvsResult OruToTvsResult(oru::ResultCode code);

// The name of a result ("tvsErrUntrusted"), or null for a value outside the table.
const char* TvsResultName(TvsResult result);

// Writes the result's name; a value outside the table as "Unknown TVS error code: ", the value in
// the line's number base (signed in decimal, the 32-bit pattern in octal or hexadecimal), " (0x",
// eight lower-case hexadecimal digits, ")". The line's base, width and fill are left as found.
void PrintTvsResult(oru::trace::TraceLine& line, TvsResult result);
