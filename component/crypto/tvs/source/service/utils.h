// Pieces of the service layer's trace lines: the step words, digests and verification results.
#pragma once

#include "rtl/tracer.h"
#include "tvs/itvs_trusted_root_provider.h"
#include "tvs/itvs_verification_result.h"
#include "tvs/tvs_trace.h"

#include <cstddef>
#include <cstdint>

namespace crypto::tvs::service {

// The level of a failure or exception line: 300 for a negative code, else 800.
inline std::uint32_t FailureLevel(oru::ResultCode code) noexcept {
    return code < 0 ? oru::trace::level_error : oru::trace::level_detail;
}

// A failure line of the service layer: "RETURN: " code ". " and what the statements after the code
// write through `fail_line` (level 300 for a negative code, else 800).
#define TVS_FAILURE_LINE(tracer, rc, ...)                                                                    \
    do {                                                                                                     \
        TVS_TRACE_LINE(fail_line, tracer, ::crypto::tvs::service::FailureLevel(rc));                         \
        if (fail_line) {                                                                                     \
            ::crypto::tvs::service::WriteReturn(fail_line, rc);                                              \
            __VA_ARGS__;                                                                                     \
            fail_line.Commit();                                                                              \
        }                                                                                                    \
    } while (0)

// "END: " code ". "
trace::TvsTraceLine& WriteEnd(trace::TvsTraceLine& line, oru::ResultCode code) noexcept;
// "RETURN: " code ". "
trace::TvsTraceLine& WriteReturn(trace::TvsTraceLine& line, oru::ResultCode code) noexcept;

// Inside a catch block: the exception's code (traced by oru::HandleCurrentException with "tvs"), and
// the operation's exception line "RETURN: " code ". Exception managed! " and, when `what` is given,
// `what` and the core handle. `function` is the operation's __PRETTY_FUNCTION__.
oru::ResultCode ManagedException(oru::ITracer* tracer, const char* function, const char* what,
                                 const void* core) noexcept;
// The failure line of a refused argument ("RETURN: 0x80000046 (Invalid argument). ", level 300) and
// its code.
oru::ResultCode InvalidArgument(oru::ITracer* tracer, const char* function) noexcept;

// "Size:" n ", Data [" then "0x" and two digits and a blank per byte, then "]".
trace::TvsTraceLine& WriteDigestText(trace::TvsTraceLine& line, const std::uint8_t* bytes,
                                     std::size_t length) noexcept;

// A VerificationResultFlags word: "0x" 8 digits " {" names "}", "Unsigned" for 0.
trace::TvsTraceLine& WriteVerificationResultFlags(trace::TvsTraceLine& line, std::uint32_t flags) noexcept;

// "{CheckedContentSize=n (0x..), EmbeddedSignatureContainerSize=n (0x..), VerificationResultFlags=...}"
// with ", FileFormat=" name before the "}" for a format other than 0; a failing getter writes
// "ERROR:" and its code in place of the value.
trace::TvsTraceLine& WriteVerificationResult(trace::TvsTraceLine& line,
                                             ITvsVerificationResult* result) noexcept;

// "TvsResult=" is followed by this: the name, " (", the value in decimal, ")".
trace::TvsTraceLine& WriteTvsResult(trace::TvsTraceLine& line, TvsResult result) noexcept;

// A TestRootHandlingPolicyFlags word: "0x" 8 digits " {CrlMustExist}", "None" for 0.
trace::TvsTraceLine& WriteTestRootPolicy(trace::TvsTraceLine& line, std::uint32_t policy) noexcept;

namespace utils {

// The roots of `class_id` (at least one, else 0x8000004b) and the test roots of that class: required
// roots are the trusted ones, followed by the test roots when the policy holds CrlMustExist; optional
// roots are the test roots otherwise. 0 and both lists replaced, or a failure with both untouched
// (0x80000046 for a null tracer or trusted-root provider; a missing test-root provider is no failure).
// Memory exhaustion throws.
oru::ResultCode GetRequiredAndOptionalRoots(oru::ITracer* tracer, ITvsTrustedRootProvider* trusted,
                                            ITvsTestRootProvider* test, std::uint32_t class_id,
                                            RootCertificates* required, RootCertificates* optional);

} // namespace utils

} // namespace crypto::tvs::service
