// Creation of a core hasher for the object layer. The function has internal linkage: each unit of
// the object layer that includes this header has its own copy, which traces under this header's path.
#pragma once

#include "common_objects/printers.h"
#include "rtl/exceptions.h"
#include "tvs/tvs_hasher.h"
#include "tvs/tvs_result_codes.h"
#include "tvs/tvs_trace.h"

namespace crypto::tvs::common_objects {
namespace {

// A new core hasher for the algorithm; a failure is traced and thrown as oru::ResultCodeException
// with the result's framework code.
inline TvsHasher* CreateCoreHasher(oru::ITracer* tracer, TvsHashAlgorithm algorithm) {
    TvsHasher* hasher = nullptr;
    const TvsResult rc = TvsCreateHasher(algorithm, &hasher);
    if (rc < 0) {
        TVS_TRACE_LINE(line, tracer, oru::trace::level_error);
        if (line) {
            line.Text("TvsCreateHasher(alg=");
            PrintHashAlgorithm(line.Line(), algorithm);
            line.Text(") failed; TvsResult=").Tvs(rc).Text(" (").Decimal(rc).Text(")").Commit();
        }
        throw oru::ResultCodeException(__FILE__, __LINE__, TvsResultToOru(rc));
    }
    TVS_TRACE_LINE(line, tracer, oru::trace::level_info);
    if (line) {
        line.Text("TvsCreateHasher(alg=");
        PrintHashAlgorithm(line.Line(), algorithm);
        line.Text(") returns ").Address(hasher).Commit();
    }
    return hasher;
}

} // namespace
} // namespace crypto::tvs::common_objects
