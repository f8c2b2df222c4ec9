// The construction interface of the base services' thread pool and its settings record. What each
// position means belongs to the thread pool; the framework passes {0, 8, 0, false, 0, 0, 0x1000000,
// 100}.
#pragma once

#include "rtl/object.h"

#include <cstdint>

namespace oru {

struct ThreadPoolParams {
    std::uint32_t word1;
    std::uint32_t word2;
    std::uint32_t word3;
    bool flag4; // one byte
    std::uint32_t word5;
    std::uint32_t word6;
    std::uint32_t word7;
    std::uint32_t word8;
};
static_assert(sizeof(ThreadPoolParams) == 32, "eight positions, each in its own 32-bit slot");

struct IThreadPool1Construct : IObject {
    static constexpr iid_t IID = 0x25854fba;

    virtual ResultCode Construct(const ThreadPoolParams* params) = 0;

protected:
    ~IThreadPool1Construct() = default;
};

} // namespace oru
