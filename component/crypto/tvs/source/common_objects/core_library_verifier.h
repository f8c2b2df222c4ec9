// Creation and cloning of core verifiers for the object layer. The functions have internal linkage:
// each unit of the object layer that includes this header has its own copy, which traces under this
// header's path.
#pragma once

#include "common_objects/result_handler_impl.h"
#include "common_objects/revocation_checker_ref.h"
#include "rtl/exceptions.h"
#include "tvs/tvs_result_codes.h"
#include "tvs/tvs_trace.h"
#include "tvs/tvs_verifier.h"

namespace crypto::tvs::common_objects {
namespace {

// A new core verifier over the roots and the checker. The checker reference is given back on every
// path, success or failure; the verifier keeps its own. A failure is traced and thrown as
// oru::ResultCodeException with the result's framework code.
inline TvsVerifier* CreateCoreVerifier(oru::ITracer* tracer, const TvsSlice* roots, std::uint32_t count,
                                       RevocationCheckerRef checker) {
    {
        TVS_TRACE_LINE(line, tracer, oru::trace::level_info);
        if (line)
            line.Text("Number of trusted roots: ").Unsigned(count).Commit();
    }
    TvsVerifier* verifier = nullptr;
    TvsResult rc;
    {
        VerificationResultHandlerImpl handler(tracer);
        rc = TvsCreateVerifier_Ex(roots, count, checker.get(), handler.Callbacks(), &verifier);
    }
    checker.reset();
    if (rc < 0) {
        TVS_TRACE_LINE(line, tracer, oru::trace::level_error);
        if (line)
            line.Text("TvsCreateVerifier_Ex() failed; TvsResult=")
                .Tvs(rc)
                .Text(" (")
                .Decimal(rc)
                .Text(")")
                .Commit();
        throw oru::ResultCodeException(__FILE__, __LINE__, TvsResultToOru(rc));
    }
    TVS_TRACE_LINE(line, tracer, oru::trace::level_info);
    if (line)
        line.Text("TvsCreateVerifier_Ex() returns ").Address(verifier).Commit();
    return verifier;
}

// A new core verifier sharing the source's roots and checker; failures as above.
inline TvsVerifier* CloneCoreVerifier(oru::ITracer* tracer, const TvsVerifier* source) {
    TvsVerifier* clone = nullptr;
    const TvsResult rc = TvsCloneVerifier(source, &clone);
    if (rc < 0) {
        TVS_TRACE_LINE(line, tracer, oru::trace::level_error);
        if (line)
            line.Text("TvsCloneVerifier() failed; TvsResult=")
                .Tvs(rc)
                .Text(" (")
                .Decimal(rc)
                .Text(")")
                .Commit();
        throw oru::ResultCodeException(__FILE__, __LINE__, TvsResultToOru(rc));
    }
    TVS_TRACE_LINE(line, tracer, oru::trace::level_info);
    if (line)
        line.Text("TvsCloneVerifier() returns ").Address(clone).Commit();
    return clone;
}

} // namespace
} // namespace crypto::tvs::common_objects
