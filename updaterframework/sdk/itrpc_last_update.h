// ITrpcLastUpdate: the date of the last configuration update that a run delivered, kept across runs.
#pragma once

#include "rtl/object.h"

#include <cstdint>

struct ITrpcLastUpdate : oru::IObject {
    static constexpr oru::iid_t IID = 0x6cf2ebcc;

    // Saves the record with the new date, then keeps it: 0, or the save's failure code (the kept date
    // stays the old one).
    virtual oru::ResultCode SetLastUpdateDate(std::uint32_t date) = 0;
    // The kept date (0 before any was saved); 0 (0x80000046 for a null pointer).
    virtual oru::ResultCode GetLastUpdateDate(std::uint32_t* date) = 0;

protected:
    ~ITrpcLastUpdate() = default;
};
