// traceCurrentException: the line and the code for each kind of exception in flight, and the same
// code when the tracer takes no line.
#include "bridge_fixture.h"
#include "trace_current_exception.h"

#include "rtl/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

using namespace bridge_test;

// Each row of the table raises one kind of exception, and the test calls traceCurrentException
// from inside the handler, then compares the returned code and the recorded line with the row.
// Every row runs twice, with the tracer on and off, because the code must not depend on whether a
// line is written. The second test passes null tracers and checks the code alone.
struct Case {
    const char* name;
    std::function<void()> raise;
    const char* line;
    oru::ResultCode code;
};

class TraceCurrentExceptionTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // The tests need only something that records trace lines, so no services are started.
        locator = std::make_unique<RecordingLocator>();
    }
};

TEST_F(TraceCurrentExceptionTest, WritesTheContextAndTheExceptionAndAnswersItsCode) {
    const Case cases[] = {
        {"result-code exception",
         [] { oru::ThrowSystemException("unit", 12, oru::codes::access_denied, u"Can't write"); },
         "Rpvo\tContext::Step() SystemException - Can't write: 0x80000045 (Access denied). At unit(12)  "
         "0x80000045 "
         "(Access denied)",
         oru::codes::access_denied},
        {"other framework exception", [] { throw oru::RuntimeError(oru::wstring_t(u"plain")); },
         "Rpvo\tContext::Step() oru::Exception ", oru::codes::unspecified_error},
        {"bad_alloc", [] { throw std::bad_alloc(); }, "Rpvo\tContext::Step() std::bad_alloc std::bad_alloc",
         oru::codes::out_of_memory},
        {"standard exception", [] { throw std::out_of_range("oru::vector_t::at()"); },
         "Rpvo\tContext::Step() std::exception oru::vector_t::at()", oru::codes::unspecified_error},
        {"anything else", [] { throw 42; }, "Rpvo\tContext::Step() Unknown exception",
         oru::codes::unspecified_error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The locator keeps its lines from row to row, so each pass counts from its own starting
        // point.
        for (bool tracing : {true, false}) {
            locator->tracing = tracing;
            const std::size_t before = locator->Lines().size();
            oru::ResultCode rc = 0;
            try {
                c.raise();
            } catch (...) {
                // The call has to be made inside the handler: the function isn't given the
                // exception and works on the one being handled.
                rc = traceCurrentException(Locator(), "Context::Step");
            }
            EXPECT_EQ(rc, c.code);
            const auto lines = locator->Lines();
            if (!tracing) {
                EXPECT_EQ(lines.size(), before);
                continue;
            }
            ASSERT_EQ(lines.size(), before + 1);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Rows may leave out the tail of a line, as the one for the other framework
            // exception does after "oru::Exception ".
            EXPECT_EQ(lines.back().rfind(c.line, 0), 0u) << lines.back();
        }
    }
}

TEST_F(TraceCurrentExceptionTest, WithoutATracerOnlyTheCode) {
    try {
        throw std::bad_alloc();
    } catch (...) {
        // The casts pick the overload, since a plain nullptr would fit both pointer types. Two
        // calls in one handler also show that the first leaves the exception available to the
        // second.
        EXPECT_EQ(traceCurrentException(static_cast<oru::ITracer*>(nullptr), "x"), oru::codes::out_of_memory);
        EXPECT_EQ(traceCurrentException(static_cast<oru::IServiceLocator*>(nullptr), "x"),
                  oru::codes::out_of_memory);
    }
}

} // namespace
