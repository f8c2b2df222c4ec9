// IReplivoBlGlobals: the installation's machine identifier (PCID), 16 bytes made once and kept.
#pragma once

#include "rtl/object.h"

#include <cstdint>

constexpr std::uint32_t pcid_size = 16;

struct IReplivoBlGlobals : oru::IObject {
    static constexpr oru::iid_t IID = 0x8830ba2a;

    // Copies the 16 bytes of the PCID to `pcid`; 0 (0x80000046 for a null pointer).
    virtual oru::ResultCode GetPcid(std::uint8_t* pcid) = 0;

protected:
    ~IReplivoBlGlobals() = default;
};
