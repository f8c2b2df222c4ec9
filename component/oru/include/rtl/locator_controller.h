// oru_helpers::ILocatorController: registration of services in a service locator and its tracer
// settings.
#pragma once

#include "rtl/object.h"
#include "rtl/vector.h"

#include <cstdint>

namespace oru_helpers {

struct IServiceHolder;

// The tracer settings record.
struct TracerSettings {
    std::uint32_t level = 0;            // the output threshold
    const char* trace_file = nullptr;   // NUL-terminated; null or empty: no trace file
    std::uint32_t memory_level = 0;     // the memory channel's level when use_memory_level is set
    std::uint32_t use_memory_level = 0; // non-zero: true
};

struct ILocatorController : oru::IObject {
    static constexpr oru::iid_t IID = oru::iids::locator_controller;

    // Registers `holder` under `key` for the interface ids (the first service registered for an id
    // keeps it). 0; for a key already present 0 when the class id and the sorted ids are the same, else
    // 1 (nothing changes either way); 0x80000041 when memory runs out.
    virtual oru::ResultCode AddServices(std::uint32_t key, const oru::types::vector_t<std::uint32_t>* iids,
                                        IServiceHolder* holder) = 0;
    // The holder of `key` with one reference; 0x8000004c when the key is not registered.
    virtual oru::ResultCode GetServiceHolder(std::uint32_t key, IServiceHolder** out) = 0;
    // Thresholds and trace file of the locator's own tracer; always 0.
    virtual oru::ResultCode SetTracerSettings(const TracerSettings* settings) = 0;
    // Removes the service of `key` and its interface ids; 0x8000004c when the key is not registered.
    virtual oru::ResultCode RemoveServices(std::uint32_t key) = 0;

protected:
    ~ILocatorController() = default;
};

} // namespace oru_helpers
