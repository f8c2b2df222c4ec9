// oru_helpers::SLocImpl::DelegatingLocator: the counted view of the locator that component modules and
// service objects hold. It answers oru::IAllocator, oru::ITracer, oru::IFactoryRegistry and
// oru::IEnvironment with its own interfaces whatever the key and forwards everything else to the
// locator. Once the locator is gone (Detach) every call answers 0x80000043, Alloc and Realloc give
// null and Free does nothing.
#pragma once

#include "util/service_locator_impl.h"

#include <atomic>

namespace oru_helpers {

class SLocImpl::DelegatingLocator : public oru::IServiceLocator,
                                    public oru::IAllocator,
                                    public oru::ITracer,
                                    public oru::IFactoryRegistry,
                                    public oru::IEnvironment,
                                    public ILocatorController {
public:
    using interfaces = oru::interface_list<oru::IServiceLocator>;

    explicit DelegatingLocator(SLocImpl* parent) noexcept
        : m_parent(parent) {}

    // The locator is being destroyed: from now on nothing is forwarded.
    void Detach() noexcept { m_parent.store(nullptr, std::memory_order_release); }

    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t key, void** out) override;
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

protected:
    ~DelegatingLocator() = default;

private:
    SLocImpl* Parent() const noexcept { return m_parent.load(std::memory_order_acquire); }

    // One pointer stands for the six parent interfaces: each is reached from it.
    std::atomic<SLocImpl*> m_parent;
};

} // namespace oru_helpers
