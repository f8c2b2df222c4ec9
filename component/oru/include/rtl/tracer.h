// oru::ITracer: where framework objects write their diagnostic lines.
//
// Record protocol: a writer begins a line with CreateTraceRecord(level, &record, size) where
// `record` is null; 0 with a non-null record means the level is traced and the writer may fill `size`
// bytes, any other answer means nothing is written. It grows the record by calling CreateTraceRecord
// again with the record it holds and a larger size (the tracer moves the text), and hands the record
// back with CommitTraceRecord(record, number of UTF-8 bytes written). A null `record` argument only
// asks whether the level is traced.
#pragma once

#include "rtl/object.h"

#include <cstdint>

namespace oru {

struct ITracer : IObject {
    static constexpr iid_t IID = iids::tracer;

    virtual ResultCode CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) = 0;
    virtual ResultCode CommitTraceRecord(char* record, std::uint32_t length) = 0;

protected:
    ~ITracer() = default;
};

namespace trace {
// The levels the framework writes at.
constexpr std::uint32_t level_error = 300;
constexpr std::uint32_t level_info = 700;
constexpr std::uint32_t level_detail = 800;
// The level of a request to grow a record that is already held.
constexpr std::uint32_t level_grow = 1000;
} // namespace trace

} // namespace oru
