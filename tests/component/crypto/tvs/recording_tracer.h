// A tracer that keeps the lines it is given, for the trace-line tests.
#pragma once

#include "rtl/tracer.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace tvs_test {

// Stores each committed line with its level so that tests can inspect them. Reference counts are
// fixed at 1, so the test that declares the tracer controls its lifetime.
class RecordingTracer : public oru::ITracer {
public:
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }

    // A null record pointer only asks whether the level is enabled. A null buffer begins a record,
    // refused above the threshold; a non-null one is resized with no level check, keeping the
    // level it began at.
    oru::ResultCode CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) override {
        if (!record)
            return level <= threshold ? oru::codes::trace_level_ok : oru::codes::trace_level_prohibited;
        if (!*record && level > threshold)
            return oru::codes::not_matched;
        if (!*record)
            pending_level = level;
        *record = static_cast<char*>(std::realloc(*record, size));
        return 0;
    }
    // Takes ownership of the buffer: the text is copied by length, then freed.
    oru::ResultCode CommitTraceRecord(char* record, std::uint32_t length) override {
        lines.emplace_back(record, length);
        levels.push_back(pending_level);
        std::free(record);
        return 0;
    }

    std::uint32_t threshold = 1000;
    std::vector<std::string> lines;
    std::vector<std::uint32_t> levels; // the level each line was begun at
    std::uint32_t pending_level = 0;
};

} // namespace tvs_test
