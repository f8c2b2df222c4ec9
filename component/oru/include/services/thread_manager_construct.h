// The construction interface of the base services' thread manager and its settings record. What
// each word means belongs to the thread manager; the framework passes {10000000, 60000}.
#pragma once

#include "rtl/object.h"

#include <cstdint>

namespace oru {

struct ThreadManagerSettings {
    std::uint32_t word1;
    std::uint32_t word2;
};
static_assert(sizeof(ThreadManagerSettings) == 8, "two 32-bit words");

struct IThreadManagerConstruct : IObject {
    static constexpr iid_t IID = 0x9375d75a;

    virtual ResultCode Construct(const ThreadManagerSettings* settings) = 0;

protected:
    ~IThreadManagerConstruct() = default;
};

} // namespace oru
