// The four classes of the stand-in Orv client. Each is made on the locator's allocator, keeps the
// locator it is made with, takes its settings through its construction interface and records them
// in "%Data%/orv.xml"; nothing leaves the machine. A construction whose record cannot be written fails
// with the record's code, so the locator does not make the service.
#pragma once

#include "orv/orv_client.h"

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"

namespace orv_module {

// Class 0x6ff4cdcf.
class QueueSenderImpl : public oru::CompositeServiceStrategyHelper, public orv::IPQueueSenderConstruct {
public:
    using interfaces = oru::interface_list<orv::IPQueueSenderConstruct>;
    explicit QueueSenderImpl(oru::IServiceLocator* locator)
        : oru::CompositeServiceStrategyHelper(locator) {}
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    oru::ResultCode Construct(const orv::PQueueSenderSettings* settings) override;

protected:
    ~QueueSenderImpl() = default;
};

// Class 0xb231fc19.
class CheckerImpl : public oru::CompositeServiceStrategyHelper, public orv::IOrvCheckerConstruct {
public:
    using interfaces = oru::interface_list<orv::IOrvCheckerConstruct>;
    explicit CheckerImpl(oru::IServiceLocator* locator)
        : oru::CompositeServiceStrategyHelper(locator) {}
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    oru::ResultCode Construct(const orv::OrvCheckerSettings* settings) override;

protected:
    ~CheckerImpl() = default;
};

// Class 0xd7bda8d0: records its construction settings and every record SetSettings receives.
class DiscoveryImpl : public oru::CompositeServiceStrategyHelper,
                      public orv::IDiscovery,
                      public orv::IDiscoverySettings,
                      public orv::IDiscoveryConstruct {
public:
    using interfaces =
        oru::interface_list<orv::IDiscovery, orv::IDiscoverySettings, orv::IDiscoveryConstruct>;
    explicit DiscoveryImpl(oru::IServiceLocator* locator)
        : oru::CompositeServiceStrategyHelper(locator) {}
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    oru::ResultCode Construct(const orv::DiscoverySettings* settings) override;
    oru::ResultCode SetSettings(const orv::DiscoverySettings* settings) override;

protected:
    ~DiscoveryImpl() = default;
};

// Class 0x0f278645, also the statistics service: records its settings with the framework variables it
// reads, and every flush; a recorded flush calls the completion callback once, before
// FlushStatistics returns.
class OrvClientImpl : public oru::CompositeServiceStrategyHelper,
                      public orv::IOrv,
                      public orv::IOrvStatistics,
                      public orv::IOrvConstruct {
public:
    using interfaces = oru::interface_list<orv::IOrv, orv::IOrvStatistics, orv::IOrvConstruct>;
    explicit OrvClientImpl(oru::IServiceLocator* locator)
        : oru::CompositeServiceStrategyHelper(locator) {}
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    oru::ResultCode Construct(const orv::OrvSettings* settings) override;
    // 0x80000046 without names or callback; a flush that cannot be recorded gives its code and never
    // calls the callback.
    oru::ResultCode FlushStatistics(const oru::types::vector_t<oru::string_t>* names, std::uint32_t value1,
                                    std::uint32_t value2,
                                    orv::IOrvFlushCompletionCallback* callback) override;

protected:
    ~OrvClientImpl() = default;
};

} // namespace orv_module
