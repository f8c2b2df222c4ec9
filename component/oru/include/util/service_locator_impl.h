// oru_helpers::SLocImpl: the service locator, the in-process directory of the component framework.
//
// It keeps the class factories (one per class id) and the registered services (one holder per
// service key; per interface id the first service registered for it), and answers the framework's
// base interfaces itself. GetInterface rules:
//   - oru::IAllocator, oru::ITracer, oru::IFactoryRegistry, oru_helpers::ILocatorController: the
//     locator's own, whatever the key;
//   - oru::IEnvironment with key 0: the locator's own (its ExpandVariables forwards to the service of
//     key 0xdadac663, 0x80000043 without one);
//   - otherwise the service of the key when the key is not 0, else the service registered first for
//     the interface id; 0x80000001 without one. The holder gets the delegating locator as the parent,
//     so no object the locator builds ever holds the locator itself.
// Its own QueryInterface answers 0, oru::IShutdown and oru::IServiceLocator. The locator is meant to be
// an oru::AutoObject member (UpdateProcessor::LocatorImpl derives from it and replaces the two tracer
// operations); Shutdown releases the services in passes, and the destructor releases the factories
// and turns the delegating locator dead.
//
// Locks: a reader-writer lock over the service table, the interface table and the registration
// records (shared for lookups, exclusive for changes), never held while a holder builds; the tracer's
// critical section (util/locator_tracer.h). The factory table has no lock: factories are registered
// during set-up, before the services are used.
#pragma once

#include "rtl/allocator.h"
#include "rtl/environment.h"
#include "rtl/factory_registry.h"
#include "rtl/locator_controller.h"
#include "rtl/object_factory.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/service_holder.h"
#include "rtl/service_locator.h"
#include "rtl/shutdown.h"
#include "rtl/tracer.h"
#include "system/sync/lock_traits.h"
#include "util/locator_tracer.h"

#include <cstdint>
#include <map>
#include <vector>

namespace oru_helpers {

// The key of the system's environment service, to which the locator's oru::IEnvironment forwards.
constexpr std::uint32_t environment_service_key = 0xdadac663;

class LocatorBase : public oru::IShutdown,
                    public oru::IServiceLocator,
                    public oru::IAllocator,
                    public oru::ITracer,
                    public oru::IFactoryRegistry,
                    public oru::IEnvironment,
                    public ILocatorController {
protected:
    ~LocatorBase() = default;
};

class SLocImpl : public LocatorBase {
public:
    using interfaces = oru::interface_list<oru::IShutdown, oru::IServiceLocator>;
    class DelegatingLocator;

    // Throws std::bad_alloc when the delegating locator cannot be made.
    SLocImpl();
    SLocImpl(const SLocImpl&) = delete;
    SLocImpl& operator=(const SLocImpl&) = delete;

    // oru::IShutdown: releases the services in passes (see the source); always 0.
    oru::ResultCode Shutdown() override;

    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t key, void** out) override;

    // oru::IAllocator: the C heap.
    void* Alloc(std::size_t size) override;
    void* Realloc(void* block, std::size_t size) override;
    void Free(void* block) override;

    oru::ResultCode CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) override;
    oru::ResultCode CommitTraceRecord(char* record, std::uint32_t length) override;

    oru::ResultCode RegisterFactory(oru::clsid_t clsid, oru::IObjectFactory* factory) override;
    oru::ResultCode UnregisterFactory(oru::clsid_t clsid) override;
    oru::ResultCode GetFactory(oru::clsid_t clsid, oru::IObjectFactory** out) override;

    oru::ResultCode ExpandVariables(const char16_t* text, oru::wstring_t* out) override;

    oru::ResultCode AddServices(std::uint32_t key, const oru::types::vector_t<std::uint32_t>* iids,
                                IServiceHolder* holder) override;
    oru::ResultCode GetServiceHolder(std::uint32_t key, IServiceHolder** out) override;
    oru::ResultCode SetTracerSettings(const TracerSettings* settings) override;
    oru::ResultCode RemoveServices(std::uint32_t key) override;

    // The counted view that component modules and service objects receive (no reference added).
    oru::IServiceLocator* Delegating() const noexcept;

protected:
    ~SLocImpl();

private:
    using Holder = oru::objptr_t<IServiceHolder>;

    void ReleasePasses(std::vector<Holder>& holders) noexcept;
    void TraceUnlinked(const std::vector<Holder>& holders) noexcept;

    std::map<oru::clsid_t, oru::objptr_t<oru::IObjectFactory>> m_factories;
    DelegatingLocator* m_delegating;
    std::map<std::uint32_t, Holder> m_services;
    std::map<oru::iid_t, Holder> m_interfaces;
    std::map<IServiceHolder*, std::vector<std::uint32_t>> m_registrations;
    oru::detail::ReaderWriterLock m_lock;
    LocatorTracer m_tracer;
};

} // namespace oru_helpers
