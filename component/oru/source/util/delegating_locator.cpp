/*
 * Forwards each call to the parent locator while it is attached and otherwise gives a fixed
 * answer. Each method reads the parent pointer once into a local and tests that copy, so a Detach
 * between the test and the call cannot turn it into null. GetInterface is the exception to plain
 * forwarding: it hands out some of this object's own interfaces.
 */
#include "delegating_locator.h"

namespace oru_helpers {

namespace {
constexpr oru::ResultCode gone = oru::codes::not_implemented;
}

// A null out is refused before the parent is looked at, so it gives invalid_argument even after
// Detach. In the other failures here out has been set to null.
oru::ResultCode SLocImpl::DelegatingLocator::GetInterface(oru::iid_t iid, std::uint32_t key, void** out) {
    if (!out)
        return oru::codes::invalid_argument;
    *out = nullptr;
    SLocImpl* parent = Parent();
    if (!parent)
        return gone;
    void* own = nullptr;
    switch (iid) {
    case oru::IAllocator::IID:
        // Each base has its own address inside the object, so the cast must name the requested
        // interface before the pointer becomes void.
        own = static_cast<oru::IAllocator*>(this);
        break;
    case oru::ITracer::IID:
        own = static_cast<oru::ITracer*>(this);
        break;
    case oru::IFactoryRegistry::IID:
        own = static_cast<oru::IFactoryRegistry*>(this);
        break;
    case oru::IEnvironment::IID:
        own = static_cast<oru::IEnvironment*>(this);
        break;
    default:
        // Other identifiers, oru::IServiceLocator included, go to the parent along with the key.
        // No reference is added here for them.
        return parent->GetInterface(iid, key, out);
    }
    // The caller receives a counted reference and must release it.
    static_cast<oru::IServiceLocator*>(this)->AddRef();
    *out = own;
    return oru::codes::no_error;
}

void* SLocImpl::DelegatingLocator::Alloc(std::size_t size) {
    SLocImpl* parent = Parent();
    return parent ? parent->Alloc(size) : nullptr;
}

// After Detach the null result means the old block was not touched.
void* SLocImpl::DelegatingLocator::Realloc(void* block, std::size_t size) {
    SLocImpl* parent = Parent();
    return parent ? parent->Realloc(block, size) : nullptr;
}

void SLocImpl::DelegatingLocator::Free(void* block) {
    if (SLocImpl* parent = Parent())
        parent->Free(block);
}

// After Detach the record pointer is not written, so callers must check the code before using it.
oru::ResultCode SLocImpl::DelegatingLocator::CreateTraceRecord(std::uint32_t level, char** record,
                                                               std::uint32_t size) {
    SLocImpl* parent = Parent();
    return parent ? static_cast<oru::ITracer*>(parent)->CreateTraceRecord(level, record, size) : gone;
}

oru::ResultCode SLocImpl::DelegatingLocator::CommitTraceRecord(char* record, std::uint32_t length) {
    SLocImpl* parent = Parent();
    return parent ? static_cast<oru::ITracer*>(parent)->CommitTraceRecord(record, length) : gone;
}

oru::ResultCode SLocImpl::DelegatingLocator::RegisterFactory(oru::clsid_t clsid,
                                                             oru::IObjectFactory* factory) {
    SLocImpl* parent = Parent();
    return parent ? parent->RegisterFactory(clsid, factory) : gone;
}

oru::ResultCode SLocImpl::DelegatingLocator::UnregisterFactory(oru::clsid_t clsid) {
    SLocImpl* parent = Parent();
    return parent ? parent->UnregisterFactory(clsid) : gone;
}

// Unlike GetInterface, this does not clear out after Detach; the result code alone tells whether
// it was filled. The same holds for GetServiceHolder and ExpandVariables.
oru::ResultCode SLocImpl::DelegatingLocator::GetFactory(oru::clsid_t clsid, oru::IObjectFactory** out) {
    SLocImpl* parent = Parent();
    return parent ? parent->GetFactory(clsid, out) : gone;
}

oru::ResultCode SLocImpl::DelegatingLocator::ExpandVariables(const char16_t* text, oru::wstring_t* out) {
    SLocImpl* parent = Parent();
    return parent ? parent->ExpandVariables(text, out) : gone;
}

oru::ResultCode SLocImpl::DelegatingLocator::AddServices(std::uint32_t key,
                                                         const oru::types::vector_t<std::uint32_t>* iids,
                                                         IServiceHolder* holder) {
    SLocImpl* parent = Parent();
    return parent ? parent->AddServices(key, iids, holder) : gone;
}

oru::ResultCode SLocImpl::DelegatingLocator::GetServiceHolder(std::uint32_t key, IServiceHolder** out) {
    SLocImpl* parent = Parent();
    return parent ? parent->GetServiceHolder(key, out) : gone;
}

oru::ResultCode SLocImpl::DelegatingLocator::SetTracerSettings(const TracerSettings* settings) {
    SLocImpl* parent = Parent();
    return parent ? parent->SetTracerSettings(settings) : gone;
}

// A removal that comes after Detach gets the failure code, which callers must expect during
// shutdown.
oru::ResultCode SLocImpl::DelegatingLocator::RemoveServices(std::uint32_t key) {
    SLocImpl* parent = Parent();
    return parent ? parent->RemoveServices(key) : gone;
}

} // namespace oru_helpers
