/*
 * Checks how a result code is written into a trace line, with and without its text. Each table
 * case goes through Written, which begins a record on a recording tracer, lets one of two small
 * adapters write into a line and returns the first line the tracer kept. The adapters share one
 * signature, so the table loop can choose between them by function pointer.
 */
#include "util/trace_result.h"

#include "fakes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

std::string Written(void (*write)(oru::trace::TraceLine&, oru::ResultCode, bool), oru::ResultCode code,
                    bool flag) {
    oru_test::RecordingTracer tracer;
    oru::trace::TraceRecord record;
    EXPECT_TRUE(record.Begin(&tracer, 300));
    {
        // Destroyed at the end of this block, so the line is complete before tracer.lines is read.
        oru::trace::TraceLine line(record);
        write(line, code, flag);
    }
    return tracer.lines.at(0);
}

void WithPutResult(oru::trace::TraceLine& line, oru::ResultCode code, bool with_text) {
    // A null text function gives the bare code: not_initialized then reads 0x8000006b without the
    // text in parentheses.
    oru::trace::PutResult(line, {code, with_text ? &oru::GetResultCodeText : nullptr});
}
// The unnamed bool is ignored; it only makes the signature fit the pointer that Written takes.
void WithPutResultWithText(oru::trace::TraceLine& line, oru::ResultCode code, bool) {
    oru::trace::PutResultWithText(line, code);
}

TEST(TraceResult, CodesAndTheirTexts) {
    std::setlocale(LC_ALL, "C");
    const struct {
        oru::ResultCode code;
        bool put_with_text;
        bool text_function;
        const char* expected;
    } cases[] = {
        {oru::codes::not_initialized, false, false, "0x8000006b"},
        {oru::codes::not_initialized, false, true, "0x8000006b (Not initialized)"},
        {oru::codes::not_initialized, true, false, "0x8000006b (Not initialized)"},
        {0, true, false, "0x00000000 (No error)"},
        {oru::MakeResultCode(0x80001234), true, false, "0x80001234 (Unknown result code)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(c.put_with_text ? &WithPutResultWithText : &WithPutResult, c.code, c.text_function),
                  c.expected);
    }
}

} // namespace
