/*
 * Keeps tables of services and factories and hands their entries out by key, interface id or class
 * id. AddServices records a holder, GetInterface finds it and lets it build or return its object,
 * and Shutdown empties the service tables and releases the holders in passes. Allocation, tracing
 * and the factory registry are answered by the locator itself. m_lock guards the service tables
 * and is left before a holder is asked for its object, since a build comes back here for what the
 * new object needs.
 */
#include "util/service_locator_impl.h"

#include "delegating_locator.h"
#include "rtl/memory_trace_channel.h"
#include "util/trace_line.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace oru_helpers {

// The tracer receives this locator so that it can look up the memory channel as an ordinary
// service, once a line needs it.
SLocImpl::SLocImpl()
    : m_delegating(oru::Object<DelegatingLocator>::New(nullptr, this))
    , m_tracer(static_cast<oru::IServiceLocator*>(this)) {}

SLocImpl::~SLocImpl() {
    m_factories.clear(); // unloads the modules whose factories nobody else holds
    // Services may still hold the delegating locator, so it is detached from this object before
    // the reference made in the constructor is given up.
    m_delegating->Detach();
    static_cast<oru::IServiceLocator*>(m_delegating)->Release();
    m_tracer.ReleaseMemoryChannel();
}

oru::IServiceLocator* SLocImpl::Delegating() const noexcept {
    return m_delegating;
}

oru::ResultCode SLocImpl::GetInterface(oru::iid_t iid, std::uint32_t key, void** out) {
    if (!out)
        return oru::codes::invalid_argument;
    *out = nullptr;
    void* own = nullptr;
    // The casts matter: a void pointer carries no type, and each interface base can have its own
    // address, so the pointer must be that of the requested interface.
    switch (iid) {
    case oru::IAllocator::IID:
        own = static_cast<oru::IAllocator*>(this);
        break;
    case oru::ITracer::IID:
        own = static_cast<oru::ITracer*>(this);
        break;
    case oru::IFactoryRegistry::IID:
        own = static_cast<oru::IFactoryRegistry*>(this);
        break;
    case ILocatorController::IID:
        own = static_cast<ILocatorController*>(this);
        break;
    case oru::IEnvironment::IID:
        // The own environment answers to key 0 alone. With another key the request goes on to the
        // registered services, which is how ExpandVariables reaches the service that does the
        // work.
        if (key == 0)
            own = static_cast<oru::IEnvironment*>(this);
        break;
    default:
        break;
    }
    if (own) {
        static_cast<oru::IServiceLocator*>(this)->AddRef();
        *out = own;
        return oru::codes::no_error;
    }
    // The copied reference keeps the holder alive if another thread removes the service between
    // the lookup and GetObject.
    Holder holder;
    try {
        oru::detail::SharedLock lock(m_lock);
        // A key selects the service directly and the interface id is then left to its object. Key
        // 0 finds the service that registered the interface id first.
        if (key != 0) {
            auto it = m_services.find(key);
            if (it != m_services.end())
                holder = it->second;
        } else {
            auto it = m_interfaces.find(iid);
            if (it != m_interfaces.end())
                holder = it->second;
        }
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    if (!holder)
        return oru::codes::interface_not_supported;
    // The object is given the delegating locator, not this one, so a reference it keeps does not
    // keep this locator alive.
    return holder->GetObject(m_delegating, iid, out);
}

// Alloc, Realloc and Free share the C heap. A failed Realloc returns null and leaves the old block
// valid.
void* SLocImpl::Alloc(std::size_t size) {
    return std::malloc(size);
}

void* SLocImpl::Realloc(void* block, std::size_t size) {
    return std::realloc(block, size);
}

void SLocImpl::Free(void* block) {
    std::free(block);
}

oru::ResultCode SLocImpl::CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) {
    return m_tracer.CreateTraceRecord(level, record, size);
}

oru::ResultCode SLocImpl::CommitTraceRecord(char* record, std::uint32_t length) {
    return m_tracer.CommitTraceRecord(record, length);
}

oru::ResultCode SLocImpl::RegisterFactory(oru::clsid_t clsid, oru::IObjectFactory* factory) {
    if (!factory)
        return oru::codes::invalid_argument;
    try {
        // The first factory for a class stays; a second one is not stored and the caller gets
        // false_result.
        auto [it, added] = m_factories.try_emplace(clsid, factory);
        return added ? oru::codes::no_error : oru::codes::false_result;
    } catch (const std::exception&) {
        return oru::codes::out_of_memory;
    }
}

oru::ResultCode SLocImpl::UnregisterFactory(oru::clsid_t clsid) {
    auto it = m_factories.find(clsid);
    if (it == m_factories.end())
        return oru::codes::false_result;
    // Moved out first, so the entry is already gone from the map when the release runs code of the
    // factory.
    oru::objptr_t<oru::IObjectFactory> removed = std::move(it->second);
    m_factories.erase(it);
    return oru::codes::no_error; // `removed` is released last
}

oru::ResultCode SLocImpl::GetFactory(oru::clsid_t clsid, oru::IObjectFactory** out) {
    if (!out)
        return oru::codes::invalid_argument;
    auto it = m_factories.find(clsid);
    if (it == m_factories.end())
        return oru::codes::not_supported;
    // This reference belongs to the caller, so the factory outlives a later UnregisterFactory.
    it->second->AddRef();
    *out = it->second.get();
    return oru::codes::no_error;
}

oru::ResultCode SLocImpl::ExpandVariables(const char16_t* text, oru::wstring_t* out) {
    oru::objptr_t<oru::IEnvironment> environment;
    if (oru::Failed(oru::GetInterface(static_cast<oru::IServiceLocator*>(this), environment_service_key,
                                      environment)))
        return oru::codes::not_implemented;
    return environment->ExpandVariables(text, out);
}

oru::ResultCode SLocImpl::AddServices(std::uint32_t key, const oru::types::vector_t<std::uint32_t>* iids,
                                      IServiceHolder* holder) {
    if (!holder)
        return oru::codes::invalid_argument;
    try {
        std::vector<std::uint32_t> given;
        if (iids)
            given.assign(iids->begin(), iids->end());
        // The sorted copy serves to compare registrations, so the order of the ids does not matter
        // there. The given order is kept for filling m_interfaces.
        std::vector<std::uint32_t> sorted = given;
        std::sort(sorted.begin(), sorted.end());

        oru::detail::ExclusiveLock lock(m_lock);
        auto present = m_services.find(key);
        if (present != m_services.end()) {
            // Adding a known key again is harmless if class and ids agree: ids 3, 1 and then 1, 3
            // give no_error, while 1, 3, 4 gives false_result. Either way the first holder stays
            // and the new one is not stored.
            auto recorded = m_registrations.find(present->second.get());
            const bool same = present->second->GetClassId() == holder->GetClassId() &&
                              recorded != m_registrations.end() && recorded->second == sorted;
            return same ? oru::codes::no_error : oru::codes::false_result;
        }
        Holder held(holder);
        auto& ids = m_registrations[holder];
        ids = std::move(sorted);
        m_services.emplace(key, held);
        // The first service to claim an interface id keeps it. If key 5 has id 1 and key 6 comes
        // with ids 1 and 2, key 6 gets id 2 here and serves id 1 under its key alone.
        for (std::uint32_t iid : given)
            m_interfaces.try_emplace(iid, held);
        return oru::codes::no_error;
    } catch (const std::exception&) {
        return oru::codes::out_of_memory;
    }
}

oru::ResultCode SLocImpl::GetServiceHolder(std::uint32_t key, IServiceHolder** out) {
    if (!out)
        return oru::codes::invalid_argument;
    Holder holder;
    {
        oru::detail::SharedLock lock(m_lock);
        auto it = m_services.find(key);
        if (it == m_services.end())
            return oru::codes::not_found;
        holder = it->second;
    }
    void* raw = nullptr;
    // QueryInterface gives the caller a reference of its own; the local one ends with this method.
    // The lock has been left by then.
    const oru::ResultCode rc = holder->QueryInterface(IServiceHolder::IID, &raw);
    if (!oru::Failed(rc))
        *out = static_cast<IServiceHolder*>(raw);
    return rc;
}

oru::ResultCode SLocImpl::SetTracerSettings(const TracerSettings* settings) {
    return m_tracer.SetTracerSettings(settings, static_cast<oru::ITracer*>(this));
}

oru::ResultCode SLocImpl::RemoveServices(std::uint32_t key) {
    Holder removed;
    try {
        oru::detail::ExclusiveLock lock(m_lock);
        auto it = m_services.find(key);
        if (it == m_services.end())
            return oru::codes::not_found;
        removed = std::move(it->second);
        m_services.erase(it);
        // The table is ordered by interface id, so all entries are scanned for this holder. An id
        // that another service also listed does not pass to that service.
        for (auto entry = m_interfaces.begin(); entry != m_interfaces.end();) {
            if (entry->second.get() == removed.get())
                entry = m_interfaces.erase(entry);
            else
                ++entry;
        }
        m_registrations.erase(removed.get());
    } catch (const std::exception&) {
        return oru::codes::out_of_memory;
    }
    return oru::codes::no_error; // the holder is released after the lock
}

oru::ResultCode SLocImpl::Shutdown() {
    // Filled in key order from m_services. The passes below work on this list and need no lock.
    std::vector<Holder> holders;
    try {
        {
            oru::detail::SharedLock lock(m_lock);
            holders.reserve(m_services.size());
            for (const auto& [key, holder] : m_services)
                holders.push_back(holder);
        }
        std::map<std::uint32_t, Holder> services;
        std::map<oru::iid_t, Holder> interfaces;
        std::map<IServiceHolder*, std::vector<std::uint32_t>> registrations;
        {
            oru::detail::ExclusiveLock lock(m_lock);
            // From here on lookups find no registered service, even while the objects are still
            // being released.
            services.swap(m_services);
            interfaces.swap(m_interfaces);
            registrations.swap(m_registrations);
        }
        // The tables' references go here, outside the lock; `holders` keeps each holder alive.
    } catch (...) {
        // Out of memory while copying: whatever was copied is still released below.
    }
    ReleasePasses(holders);
    // What is left after the first passes is still used by somebody. The line is written before
    // the memory channel closes, so it can reach memory too.
    TraceUnlinked(holders);
    // The tracer's own reference to the channel keeps the channel's object from being
    // single-owned. Dropping it lets the second round release that service.
    m_tracer.CloseMemoryChannel(static_cast<oru::ITracer*>(this));
    ReleasePasses(holders);
    holders.clear();
    return oru::codes::no_error;
}

void SLocImpl::ReleasePasses(std::vector<Holder>& holders) noexcept {
    // Each pass first splits the list into the holders that own their object alone (or have none) and
    // the others, both in their order, and only then releases the first group; a release may leave
    // further objects single-owned for the next pass.
    for (;;) {
        // If A uses B, the first pass finds A with one owner and B with two. Releasing A can leave
        // B with one, and the second pass takes it. Splitting before releasing keeps a release
        // from changing the answers within the same pass.
        const auto kept = std::stable_partition(holders.begin(), holders.end(), [](const Holder& holder) {
            return holder->CheckSingleOwner() == oru::codes::no_error;
        });
        // Ends when the list is empty or when the rest are all held elsewhere, for example two
        // objects that refer to each other.
        if (kept == holders.begin())
            return;
        for (auto it = holders.begin(); it != kept; ++it)
            it->reset();
        holders.erase(holders.begin(), kept);
    }
}

void SLocImpl::TraceUnlinked(const std::vector<Holder>& holders) noexcept {
    oru::trace::TraceRecord record;
    bool any = false;
    // The memory channel is expected to remain at this point, because the tracer still uses it. If
    // nothing else is left, no record is begun.
    for (const auto& holder : holders)
        any = any || holder->GetClassId() != oru::memory_channel_clsid;
    if (!any || !record.Begin(static_cast<oru::ITracer*>(this), oru::trace::level_error))
        return;
    oru::trace::TraceLine line(record);
    oru::trace::PutText(line, "Unlinked services: '");
    for (const auto& holder : holders) {
        const std::uint32_t clsid = holder->GetClassId();
        if (clsid == oru::memory_channel_clsid)
            continue;
        const oru::string_t* name = holder->GetName();
        if (name && !name->empty()) {
            oru::trace::PutText(line, nullptr, 0, name->data(), name->size());
        } else {
            oru::trace::PutText(line, "{");
            oru::trace::PutHex32(line, clsid);
            const std::uint32_t key = holder->GetServiceKey();
            // A service without a name is shown by its class id, with the key added if it differs:
            // {class} or {class:key}.
            if (key != clsid) {
                oru::trace::PutText(line, ":");
                oru::trace::PutHex32(line, key);
            }
            oru::trace::PutText(line, "}");
        }
        oru::trace::PutText(line, ";");
    }
    oru::trace::PutText(line, "'");
    line.Commit();
}

} // namespace oru_helpers
