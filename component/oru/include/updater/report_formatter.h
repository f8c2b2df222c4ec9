// The update processor's own calls on its report adapter: the report's frame (IReportFormatter,
// 0x85871eec) and the weights of the update task's stages (IProgressSmoother, 0xd0e7163c). The
// engine does not call them.
#pragma once

#include "rtl/object.h"
#include "rtl/vector.h"

#include <cstdint>

struct IReportFormatter : oru::IObject {
    static constexpr oru::iid_t IID = 0x85871eec;

    // Operation 1: the report's header line.
    virtual oru::ResultCode PlaceHeader() = 0;
    // Operation 2: the report's footer line.
    virtual oru::ResultCode PlaceFooter() = 0;

protected:
    ~IReportFormatter() = default;
};

struct IProgressSmoother : oru::IObject {
    static constexpr oru::iid_t IID = 0xd0e7163c;

    // Operation 1: the weights of the task's stages, in stage order (a copy is kept).
    virtual oru::ResultCode SetTasksWeights(const oru::types::vector_t<std::uint32_t>* weights) = 0;

protected:
    ~IProgressSmoother() = default;
};
