/*
 * Ties one step of the core library's initialisation count to an object's lifetime: construction
 * takes the step and destruction gives it back, while a refused step is traced and thrown.
 */
#include "common_objects/core_library_object_base.h"

#include "rtl/exceptions.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_result_codes.h"
#include "tvs/tvs_trace.h"

namespace crypto::tvs::common_objects {

CoreLibraryObjectBase::CoreLibraryObjectBase(oru::ITracer* tracer) {
    const TvsResult rc = TvsInitializeLibrary();
    if (rc < 0) {
        TVS_TRACE_LINE(line, tracer, oru::trace::level_error);
        if (line)
            line.Text("TvsInitializeLibrary() failed;; TvsResult=")
                .Tvs(rc)
                .Text(" (")
                .Decimal(rc)
                .Text(")")
                .Commit();
        // The throw leaves the constructor unfinished, so the destructor does not run and a
        // refused step is not followed by an uninitialise call.
        throw oru::ResultCodeException(__FILE__, __LINE__, TvsResultToOru(rc));
    }
}

CoreLibraryObjectBase::~CoreLibraryObjectBase() {
    TvsUninitializeLibrary();
}

} // namespace crypto::tvs::common_objects
