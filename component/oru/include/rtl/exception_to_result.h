// Turning the exception in flight into a result code at a framework interface boundary: no exception
// crosses a framework interface.
//
// Order of the handlers: oru::ResultCodeException and its subclasses give their code (0x80000040
// "Unexpected" for a code of 0); any other oru::Exception 0x80000072 "Unknown exception";
// std::bad_alloc and std::length_error 0x80000041 "Out of memory"; any other std::exception and
// anything else 0x80000072.
#pragma once

#include "rtl/result_code.h"

namespace oru {

struct ITracer;
struct IServiceLocator;

// The code of the exception being handled. Call it only inside an exception handler.
ResultCode CurrentExceptionToResult() noexcept;

// The same code, after writing the exception to the tracer at level 300: for framework exceptions the
// context text, the display text and, for each nested exception, ";" and its display text, in the
// locale's multibyte text ("<Exception display text conversion error>" for a text that does not
// convert); for standard exceptions the context text and what() ("(null)" for a null what()); nothing
// for anything else. A null context is an empty text; a null tracer, or one that does not trace level
// 300, writes nothing.
ResultCode HandleCurrentException(ITracer* tracer, const char* context) noexcept;

// The same with the tracer obtained from the locator (oru::ITracer, key 0) and released afterwards;
// without a locator, or when it has no tracer, the exception is only turned into its code.
ResultCode HandleCurrentException(IServiceLocator* locator, const char* context) noexcept;

} // namespace oru
