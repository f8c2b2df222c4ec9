// oru::trace::PrefixTracer: a tracer that puts a fixed prefix and a tab before every line of its
// parent. It reserves the prefix's bytes in front of the record it hands the writer and fills them in
// when the line is committed, so a line of a service with the trace prefix Xyz reads: header, Xyz, a
// tab, the text. Every answer of the parent is passed on unchanged.
#pragma once

#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/string.h"
#include "rtl/tracer.h"

#include <cstdint>

namespace oru::trace {

struct IPrefixTracer : IObject {
    static constexpr iid_t IID = iids::prefix_tracer;

    // The prefix with its tab (not a copy).
    virtual const string_t* GetPrefix() = 0;
    // The parent tracer, without an added reference.
    virtual ITracer* GetParent() = 0;

protected:
    ~IPrefixTracer() = default;
};

class PrefixTracer : public ITracer, public IPrefixTracer {
public:
    using interfaces = interface_list<ITracer, IPrefixTracer>;

    // `prefix` is the service's prefix followed by a tab.
    PrefixTracer(ITracer* parent, string_t prefix) noexcept;

    ResultCode CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) override;
    ResultCode CommitTraceRecord(char* record, std::uint32_t length) override;
    const string_t* GetPrefix() override { return &m_prefix; }
    ITracer* GetParent() override { return m_parent.get(); }

protected:
    ~PrefixTracer() = default;

private:
    objptr_t<ITracer> m_parent;
    string_t m_prefix;
};

// The parent itself (one reference added) for a prefix of length 0, otherwise a new PrefixTracer
// (process heap) over the parent with the prefix followed by "\t". Throws std::bad_alloc.
objptr_t<ITracer> CreatePrefixTracer(ITracer* parent, const char* prefix, std::uint32_t length);

} // namespace oru::trace
