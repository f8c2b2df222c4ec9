// The update processor's failed steps: each raises oru::SystemException with the source unit
// "updateprocessor", the line of the step, the failed call's code and the step's fixed text. And its
// plain trace lines.
#pragma once

#include "rtl/exceptions.h"
#include "rtl/result_code.h"
#include "rtl/service_locator.h"
#include "util/locator_tracer.h"

namespace update_processor {

constexpr const char* source_unit = "updateprocessor";

[[noreturn]] inline void failStep(int line, oru::ResultCode code, const char16_t* text) {
    oru::ThrowSystemException(source_unit, line, code, text);
}

inline void checkStep(int line, oru::ResultCode code, const char16_t* text) {
    oru::CheckSystemResult(source_unit, line, code, text);
}

// One line through the locator's tracer at `level`; nothing without a tracer or when the level is not
// traced.
inline void traceLine(oru::IServiceLocator* locator, std::uint32_t level, const char* text) noexcept {
    oru::objptr_t<oru::ITracer> tracer;
    oru::GetInterface(locator, 0, tracer);
    oru_helpers::TraceText(tracer.get(), level, text);
}

} // namespace update_processor

// A failed step of the current line.
#define UPDATE_PROCESSOR_CHECK(code, text) ::update_processor::checkStep(__LINE__, (code), u"" text)
#define UPDATE_PROCESSOR_FAIL(code, text) ::update_processor::failStep(__LINE__, (code), u"" text)
