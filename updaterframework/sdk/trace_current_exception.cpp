/*
 * Turns the exception being handled into a result code and, when a tracer takes the record, writes
 * one line about it. The prefix goes out first, then the exception is rethrown and caught by type,
 * and each handler adds its text and picks the code. The locator overload only finds the tracer
 * and passes on.
 */
#include "trace_current_exception.h"

#include "rtl/exceptions.h"
#include "rtl/service_locator.h"
#include "util/trace_line.h"
#include "util/trace_result.h"

#include <exception>
#include <new>

namespace {

// "Rpvo", a tab, the context and "() ".
void writeTracePrefix(oru::trace::TraceLine& line, const char* context) {
    oru::trace::PutText(line, "Rpvo\t");
    oru::trace::PutText(line, context);
    oru::trace::PutText(line, "() ");
}

} // namespace

oru::ResultCode traceCurrentException(oru::ITracer* tracer, const char* context) noexcept {
    oru::trace::TraceRecord record;
    const bool traced = tracer && record.Begin(tracer, oru::trace::level_error);
    oru::trace::TraceLine line(record);
    if (traced)
        writeTracePrefix(line, context);
    try {
        // This needs an exception in flight, otherwise std::terminate is called. The first
        // matching handler wins, so std::bad_alloc has to stand before its base std::exception, or
        // it would give unspecified_error.
        throw;
    } catch (const oru::ResultCodeException& e) {
        if (traced) {
            oru::trace::PutException(line, e);
            oru::trace::PutText(line, " ");
            oru::trace::PutResult(line, {e.Code(), &oru::GetResultCodeText});
        }
        return e.Code();
    } catch (const oru::Exception& e) {
        if (traced) {
            oru::trace::PutText(line, "oru::Exception ");
            oru::trace::PutException(line, e);
        }
        return oru::codes::unspecified_error;
    } catch (const std::bad_alloc& e) {
        if (traced) {
            oru::trace::PutText(line, "std::bad_alloc ");
            oru::trace::PutCString(line, e.what());
        }
        return oru::codes::out_of_memory;
    } catch (const std::exception& e) {
        if (traced) {
            oru::trace::PutText(line, "std::exception ");
            oru::trace::PutCString(line, e.what());
        }
        return oru::codes::unspecified_error;
    } catch (...) {
        if (traced)
            oru::trace::PutText(line, "Unknown exception");
        return oru::codes::unspecified_error;
    }
}

oru::ResultCode traceCurrentException(oru::IServiceLocator* locator, const char* context) noexcept {
    oru::objptr_t<oru::ITracer> tracer;
    // The lookup's code is not examined: with an empty tracer the other overload skips the text
    // and still returns the mapped code.
    oru::GetInterface(locator, 0, tracer);
    return traceCurrentException(tracer.get(), context);
}
