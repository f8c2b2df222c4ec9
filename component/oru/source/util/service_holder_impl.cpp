/*
 * Holds one service and builds it on first request. GetObject returns the kept object or calls
 * Build, which gives the new object an intercepting locator set up with the dependencies, key and
 * trace prefix stored here. The setters therefore have to run before the first GetObject to have
 * an effect on that object. One section guards the state and stays held during a build, so other
 * threads wait for the finished object.
 */
#include "util/service_holder_impl.h"

#include "rtl/factory_registry.h"
#include "rtl/service_locator.h"
#include "util/intercept_service_locator.h"

#include <exception>

namespace oru_helpers {

ServiceHolderImpl::ServiceHolderImpl(oru::clsid_t clsid, std::uint32_t key, oru::IObject* object,
                                     const char* name)
    : m_clsid(clsid)
    , m_key(key)
    , m_object(object)
    , m_name(name) {}

oru::ResultCode ServiceHolderImpl::GetObject(oru::IServiceLocator* locator, oru::iid_t iid, void** out) {
    if (!out)
        return oru::codes::invalid_argument;
    oru::detail::CriticalSectionLock lock(m_section);
    if (m_object)
        return m_object->QueryInterface(iid, out);
    // The thread that holds the section can enter it again, so a service that asks for itself
    // while being built gets this far. The flag stops what would be an endless recursion.
    if (m_building)
        return oru::codes::invalid_state; // asked for from inside its own build
    m_building = true;
    oru::IObject* object = nullptr;
    const oru::ResultCode rc = Build(locator, iid, &object);
    // Cleared before the result is checked, so a later call can try again after a failed build.
    m_building = false;
    if (oru::Failed(rc))
        return rc;
    // The reference from Build becomes the holder's own; AddRef makes a second one for the caller.
    m_object = oru::objptr_t<oru::IObject>::Attach(object);
    object->AddRef();
    *out = object;
    return rc;
}

oru::ResultCode ServiceHolderImpl::Build(oru::IServiceLocator* locator, oru::iid_t iid, oru::IObject** out) {
    // The view is the locator the new object receives; it is released here in every case (the object
    // keeps its own reference when it needs one).
    oru::Object<InterceptServiceLocatorImpl>* view = nullptr;
    oru::ResultCode rc = oru::Object<InterceptServiceLocatorImpl>::Create(locator, &view, locator);
    if (oru::Failed(rc))
        return rc;
    oru::objptr_t<oru::IServiceLocator> view_holder = oru::objptr_t<oru::IServiceLocator>::Attach(view);
    // Must come before the lookups below, which already go through the view.
    rc = view->Initialize(m_dependencies, m_key, m_trace_prefix);
    if (oru::Failed(rc))
        return rc;
    oru::objptr_t<oru::IServiceLocator> parent;
    rc = oru::QueryInterface(view, parent);
    if (oru::Failed(rc))
        return rc;

    // The second creation path first.
    oru::objptr_t<oru::IFactoryRegistry> registry;
    rc = oru::GetInterface(parent.get(), 0, registry);
    if (oru::Failed(rc))
        return rc;
    oru::objptr_t<oru::IObjectFactory> factory;
    rc = registry->GetFactory(m_clsid, factory.put());
    if (oru::Failed(rc))
        return rc;
    if (!factory)
        return oru::codes::not_supported;
    void* raw = nullptr;
    oru::objptr_t<IObjectV2Creator> creator;
    // A factory without IObjectV2Creator is treated like one that answers class_not_found: both
    // lead to CreateInstance. Another error from the creator ends the build.
    rc = oru::QueryInterface(factory.get(), creator);
    if (!oru::Failed(rc))
        rc = creator->CreateObject(parent.get(), m_caller.get(), iid, &raw);
    else
        rc = oru::codes::class_not_found;

    if (rc == oru::codes::class_not_found) {
        raw = nullptr;
        rc = oru::CreateInstance(parent.get(), m_clsid, iid, &raw);
        // The creator received m_caller as an argument. On this path the constructor call is made
        // separately, and the object is released if that call fails.
        if (!oru::Failed(rc) && raw && m_caller) {
            const oru::ResultCode constructed = m_caller->Construct(static_cast<oru::IObject*>(raw));
            if (oru::Failed(constructed)) {
                static_cast<oru::IObject*>(raw)->Release();
                return constructed;
            }
            rc = constructed;
        }
    }
    if (oru::Failed(rc))
        return rc;
    if (!raw)
        return oru::codes::unexpected;
    *out = static_cast<oru::IObject*>(raw);
    return rc;
}

oru::ResultCode ServiceHolderImpl::ReleaseObject() {
    // Fetched while the object is still held, this pointer keeps it alive after the holder lets
    // go, so Shutdown can run outside the lock. A later GetObject would build a new object.
    oru::objptr_t<oru::IShutdown> shutdown;
    {
        oru::detail::CriticalSectionLock lock(m_section);
        if (m_object)
            oru::QueryInterface(m_object.get(), shutdown);
        m_object.reset();
    }
    if (shutdown)
        shutdown->Shutdown();
    return oru::codes::no_error;
}

oru::ResultCode ServiceHolderImpl::CheckSingleOwner() {
    oru::detail::CriticalSectionLock lock(m_section);
    if (!m_object)
        return oru::codes::no_error;
    // Release returns the count that is left, so the pair reads it without changing it: 1 means
    // the holder has the last reference, 2 that somebody else has one too.
    m_object->AddRef();
    return m_object->Release() == 1 ? oru::codes::no_error : oru::codes::found;
}

oru::ResultCode ServiceHolderImpl::SetDependencies(const oru::types::vector_t<std::uint32_t>* keys) {
    oru::detail::CriticalSectionLock lock(m_section);
    // The first non-empty list stays. A null or empty one is accepted and leaves the place open
    // for a later call.
    if (!m_dependencies.empty())
        return oru::codes::false_result;
    try {
        if (keys)
            m_dependencies = *keys;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    return oru::codes::no_error;
}

oru::ResultCode ServiceHolderImpl::SetTracePrefix(const oru::string_t* prefix) {
    oru::detail::CriticalSectionLock lock(m_section);
    if (!m_trace_prefix.empty())
        return oru::codes::false_result;
    try {
        if (prefix)
            m_trace_prefix = *prefix;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
    return oru::codes::no_error;
}

oru::ResultCode ServiceHolderImpl::SetConstructorCaller(IConstuctorCaller* caller, bool force) {
    oru::detail::CriticalSectionLock lock(m_section);
    // With force, a null caller clears the stored one.
    if (m_caller && !force)
        return oru::codes::false_result;
    m_caller = oru::objptr_t<IConstuctorCaller>(caller);
    return oru::codes::no_error;
}

} // namespace oru_helpers
