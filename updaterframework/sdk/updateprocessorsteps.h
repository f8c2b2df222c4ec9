// The update processor's failed steps: each raises oru::SystemException with the source unit
// "updateprocessor", the line of the step, the failed call's code and the step's fixed text.
#pragma once

#include "rtl/exceptions.h"
#include "rtl/result_code.h"

namespace update_processor {

constexpr const char* source_unit = "updateprocessor";

[[noreturn]] inline void failStep(int line, oru::ResultCode code, const char16_t* text) {
    oru::ThrowSystemException(source_unit, line, code, text);
}

inline void checkStep(int line, oru::ResultCode code, const char16_t* text) {
    if (oru::Failed(code))
        failStep(line, code, text);
}

} // namespace update_processor

// A failed step of the current line.
#define UPDATE_PROCESSOR_CHECK(code, text) ::update_processor::checkStep(__LINE__, (code), u"" text)
#define UPDATE_PROCESSOR_FAIL(code, text) ::update_processor::failStep(__LINE__, (code), u"" text)
