// Small fakes of the framework interfaces for the framework's unit tests.
#pragma once

#include "rtl/allocator.h"
#include "rtl/service_locator.h"
#include "rtl/tracer.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace oru_test {

// A fake of interface I that counts its references and answers no QueryInterface.
template <class I>
class CountedFake : public I {
public:
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }

    std::int32_t refs = 1;
};

// An allocator over malloc that counts its references and blocks and can be told to fail.
class CountingAllocator : public CountedFake<oru::IAllocator> {
public:
    void* Alloc(std::size_t size) override {
        if (fail)
            return nullptr;
        sizes.push_back(size);
        ++allocs;
        return std::malloc(size);
    }
    void* Realloc(void* block, std::size_t size) override {
        return fail ? nullptr : std::realloc(block, size);
    }
    void Free(void* block) override {
        ++frees;
        std::free(block);
    }

    int live_blocks() const { return allocs - frees; }

    int allocs = 0;
    int frees = 0;
    bool fail = false;
    std::vector<std::size_t> sizes;
};

// A tracer that keeps every committed line; it can refuse levels above a threshold and refuse growth.
class RecordingTracer : public CountedFake<oru::ITracer> {
public:
    oru::ResultCode CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) override {
        requests.push_back({level, size});
        if (!record)
            return level <= threshold ? oru::codes::trace_level_ok : oru::codes::trace_level_prohibited;
        if (!*record) {
            if (level > threshold)
                return oru::codes::not_matched;
            *record = static_cast<char*>(std::malloc(size));
            return 0;
        }
        if (refuse_growth)
            return oru::codes::out_of_memory;
        if (null_on_growth) {
            std::free(*record);
            *record = nullptr;
            return 0;
        }
        *record = static_cast<char*>(std::realloc(*record, size));
        return 0;
    }
    oru::ResultCode CommitTraceRecord(char* record, std::uint32_t length) override {
        lines.emplace_back(record, length);
        std::free(record);
        return 0;
    }

    struct Request {
        std::uint32_t level;
        std::uint32_t size;
    };
    std::uint32_t threshold = 0xFFFFFFFF;
    bool refuse_growth = false;
    bool null_on_growth = false;
    std::vector<Request> requests;
    std::vector<std::string> lines;
};

// A locator that answers oru::ITracer (key 0) with its tracer, or fails when it has none.
class FakeLocator : public CountedFake<oru::IServiceLocator> {
public:
    explicit FakeLocator(oru::ITracer* tracer_)
        : tracer(tracer_) {}

    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t key, void** out) override {
        asked.push_back(iid);
        if (iid != oru::ITracer::IID || key != 0 || !tracer)
            return oru::codes::interface_not_supported;
        tracer->AddRef();
        *out = tracer;
        return 0;
    }

    oru::ITracer* tracer;
    std::vector<oru::iid_t> asked;
};

// A narrow copy of UTF-16 text that holds only ASCII, for comparisons.
inline std::string Ascii(const char16_t* units, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(units[i] < 0x80 ? static_cast<char>(units[i]) : '?');
    return s;
}
template <class S>
std::string Ascii(const S& s) {
    return Ascii(s.data(), s.size());
}

} // namespace oru_test
