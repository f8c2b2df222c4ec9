/*
 * Turns the exception being handled into a result code, so that a noexcept function can return it.
 * CurrentExceptionToResult rethrows and chooses the code by type; the two HandleCurrentException
 * overloads trace the exception first and then use it. They must be called from inside a catch
 * handler, since a rethrow with no current exception ends the program.
 */
#include "rtl/exception_to_result.h"

#include "rtl/exceptions.h"
#include "rtl/service_locator.h"
#include "rtl/tracer.h"
#include "util/trace_line.h"

#include <exception>
#include <new>
#include <stdexcept>

namespace oru {

namespace {

// Traces an error line: the context, then what put() writes.
template <class Put>
void TraceError(ITracer* tracer, const char* context, Put put) noexcept {
    try {
        trace::TraceRecord record;
        // At a level that is not traced there is no record, and put is not called, so the text is
        // not composed for nothing.
        if (!record.Begin(tracer, trace::level_error))
            return;
        trace::TraceLine line(record);
        trace::PutText(line, context);
        // When put throws, the line's destructor commits what was written so far, so the record
        // still goes back to the tracer.
        put(line);
        line.Commit();
    } catch (...) {
        // A trace that cannot be written is dropped; the code is still returned.
    }
}

void TraceException(ITracer* tracer, const char* context, const Exception& e) noexcept {
    TraceError(tracer, context, [&e](trace::TraceLine& line) { trace::PutException(line, e); });
}

void TraceStandard(ITracer* tracer, const char* context, const char* what) noexcept {
    TraceError(tracer, context, [what](trace::TraceLine& line) { trace::PutCString(line, what); });
}

// A code of 0 is replaced, so that a caught exception does not come back to the caller as 0.
ResultCode CodeOf(const ResultCodeException& e) {
    return e.Code() == 0 ? codes::unexpected : e.Code();
}

} // namespace

ResultCode CurrentExceptionToResult() noexcept {
    try {
        // ResultCodeException has to be caught before its base Exception, or its own code would be
        // lost to unknown_exception.
        throw;
    } catch (const ResultCodeException& e) {
        return CodeOf(e);
    } catch (const Exception&) {
        return codes::unknown_exception;
    } catch (const std::bad_alloc&) {
        return codes::out_of_memory;
    } catch (const std::length_error&) {
        // A container asked to grow beyond its maximum size is reported like a failed allocation.
        return codes::out_of_memory;
    } catch (...) {
        return codes::unknown_exception;
    }
}

ResultCode HandleCurrentException(ITracer* tracer, const char* context) noexcept {
    try {
        // Exception is itself a std::exception, so it is caught first; the other order would trace
        // only what() and lose the message and the nested exceptions.
        throw;
    } catch (const Exception& e) {
        TraceException(tracer, context, e);
    } catch (const std::exception& e) {
        TraceStandard(tracer, context, e.what());
    } catch (...) {
    }
    // Still inside the caller's handler: the exception traced is the one turned into the code.
    return CurrentExceptionToResult();
}

ResultCode HandleCurrentException(IServiceLocator* locator, const char* context) noexcept {
    void* tracer = nullptr;
    // Without a locator or a tracer only the trace line is lost; the code is worked out all the
    // same.
    if (!locator || Failed(locator->GetInterface(ITracer::IID, 0, &tracer)) || !tracer)
        return CurrentExceptionToResult();
    // This overload is noexcept, so the Release of the reference obtained above is reached
    // whatever the tracing does.
    const ResultCode rc = HandleCurrentException(static_cast<ITracer*>(tracer), context);
    static_cast<ITracer*>(tracer)->Release();
    return rc;
}

} // namespace oru
