// The Orv statistics client of the component modules: its classes and the interfaces through which
// the bridge reaches it.
//
//   class        construction interface            settings              running interfaces
//   0x6ff4cdcf   IPQueueSenderConstruct 0x282f0e8a  PQueueSenderSettings  (the client's own)
//   0xb231fc19   IOrvCheckerConstruct 0xf2243e99    OrvCheckerSettings    (the client's own)
//   0xd7bda8d0   IDiscoveryConstruct 0x15094528     DiscoverySettings     IDiscovery 0x4fb6db3f,
//                                                                         IDiscoverySettings 0xc6a83766
//   0x0f278645   IOrvConstruct 0x6ca99c2c           OrvSettings           IOrv 0x3cd9def8
//   statistics service IOrvStatistics 0xef02c40d (key 0)
//
// Every construction interface's 1st operation takes a copy of its settings record (the locator's
// constructor callers call it when the service is made). The client reads the framework variables
// "PCID", "ProductTypeNumOrv", "ProductVersion" and the six configuration file names.
#pragma once

#include "orv/orv_settings.h"

#include "rtl/object.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstdint>

namespace orv {

constexpr oru::clsid_t pqueue_sender_clsid = 0x6ff4cdcf;
constexpr oru::clsid_t orv_checker_clsid = 0xb231fc19;
constexpr oru::clsid_t discovery_clsid = 0xd7bda8d0;
constexpr oru::clsid_t orv_clsid = 0x0f278645;

struct IPQueueSenderConstruct : oru::IObject {
    static constexpr oru::iid_t IID = 0x282f0e8a;
    virtual oru::ResultCode Construct(const PQueueSenderSettings* settings) = 0;

protected:
    ~IPQueueSenderConstruct() = default;
};

struct IOrvCheckerConstruct : oru::IObject {
    static constexpr oru::iid_t IID = 0xf2243e99;
    virtual oru::ResultCode Construct(const OrvCheckerSettings* settings) = 0;

protected:
    ~IOrvCheckerConstruct() = default;
};

struct IDiscoveryConstruct : oru::IObject {
    static constexpr oru::iid_t IID = 0x15094528;
    virtual oru::ResultCode Construct(const DiscoverySettings* settings) = 0;

protected:
    ~IDiscoveryConstruct() = default;
};

struct IOrvConstruct : oru::IObject {
    static constexpr oru::iid_t IID = 0x6ca99c2c;
    virtual oru::ResultCode Construct(const OrvSettings* settings) = 0;

protected:
    ~IOrvConstruct() = default;
};

// The running discovery object; the bridge only asks it for IDiscoverySettings.
struct IDiscovery : oru::IObject {
    static constexpr oru::iid_t IID = 0x4fb6db3f;

protected:
    ~IDiscovery() = default;
};

struct IDiscoverySettings : oru::IObject {
    static constexpr oru::iid_t IID = 0xc6a83766;
    // Operation 1: replaces the discovery settings by a copy of the record (the user's Orv agreement
    // among them).
    virtual oru::ResultCode SetSettings(const DiscoverySettings* settings) = 0;

protected:
    ~IDiscoverySettings() = default;
};

// The client; the bridge wakes it by requesting this interface once and releases it at once.
struct IOrv : oru::IObject {
    static constexpr oru::iid_t IID = 0x3cd9def8;

protected:
    ~IOrv() = default;
};

// The bridge's side of a flush: the client calls it once when the flush is done.
struct IOrvFlushCompletionCallback : oru::IObject {
    static constexpr oru::iid_t IID = 0x0b358b7d;
    // Operation 1: the flush has ended with `result` (the bridge ignores it and answers 0).
    virtual oru::ResultCode OnFlushCompleted(oru::ResultCode result) = 0;

protected:
    ~IOrvFlushCompletionCallback() = default;
};

// The statistics service.
struct IOrvStatistics : oru::IObject {
    static constexpr oru::iid_t IID = 0xef02c40d;
    // Operation 1: flushes the statistics named in `names` ("S", "Z" from the bridge) with the two
    // values (1 and 0 from the bridge); on success (0) the client calls `callback` once, from any
    // thread, when the flush is done; on failure it never calls it. The client keeps a reference to
    // the callback until then.
    virtual oru::ResultCode FlushStatistics(const oru::types::vector_t<oru::string_t>* names,
                                            std::uint32_t value1, std::uint32_t value2,
                                            IOrvFlushCompletionCallback* callback) = 0;

protected:
    ~IOrvStatistics() = default;
};

} // namespace orv
