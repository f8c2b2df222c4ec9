// traceCurrentException: the bridge's step that traces the exception being handled under a context
// and turns it into a result code. Call it only inside an exception handler.
//
// When the tracer accepts level 300 the line is "Rpvo", a tab, the context and "() ", then by the
// exception in flight:
//   oru::ResultCodeException  its display text, a blank and its code ("0x..." (text))  -> its code
//   other oru::Exception      "oru::Exception " and its display text                -> 0x8000004b
//   std::bad_alloc            "std::bad_alloc " and what()                          -> 0x80000041
//   other std::exception      "std::exception " and what()                          -> 0x8000004b
//   anything else             "Unknown exception"                                   -> 0x8000004b
// The result is the same whether or not the line was written.
#pragma once

#include "rtl/result_code.h"

namespace oru {
struct ITracer;
struct IServiceLocator;
} // namespace oru

oru::ResultCode traceCurrentException(oru::ITracer* tracer, const char* context) noexcept;
// The same with the locator's tracer (oru::ITracer, key 0); without one only the code.
oru::ResultCode traceCurrentException(oru::IServiceLocator* locator, const char* context) noexcept;
