/*
 * Hands out per-client storage from one XML file. Initialize has to succeed before
 * GetPersistentStorage is called, because requests work on the root it opened. A request turns the
 * key into a node name, finds or creates that node under the lock and returns it wrapped as
 * persistent storage.
 */
#include "test_pstorage_provider.h"

#include "bridge_services.h"
#include "generic_factory_registration.h"

#include "rtl/environment.h"
#include "util/persistent_storage_impl.h"

namespace updater_helpers {

namespace {

constexpr char16_t pstor_path[] = u"%Data%/pstor.xml";
constexpr char16_t pstor_fallback[] = u"pstor.xml";

} // namespace

oru::string_t ClientNodeName(std::uint32_t key) {
    char digits[8];
    int count = 0;
    // Digits come out lowest first and are appended in reverse: 0x1a2 stores '2', 'a', '1' and
    // gives "0x1a2". Eight places hold any 32-bit key, and testing the key after the first pass
    // gives zero its one digit.
    do {
        digits[count++] = "0123456789abcdef"[key & 0xF];
        key >>= 4;
    } while (key != 0);
    oru::string_t name("0x");
    while (count > 0)
        name.append(digits[--count]);
    return name;
}

TestPStorageProviderImpl::TestPStorageProviderImpl(oru::IServiceLocator* locator)
    : CompositeServiceStrategyHelper(locator) {}

TestPStorageProviderImpl::~TestPStorageProviderImpl() {
    // The root is null when Initialize did not get as far as opening the file.
    if (m_root)
        m_root->Flush();
}

oru::ResultCode TestPStorageProviderImpl::Initialize() noexcept {
    try {
        const oru::ResultCode rc = oru::GetInterface(Locator(), 0, m_storage_factory);
        if (oru::Failed(rc))
            return rc;
        oru::wstring_t path;
        oru::objptr_t<oru::IEnvironment> environment;
        if (oru::Failed(oru::GetInterface(Locator(), 0, environment)) ||
            oru::Failed(environment->ExpandVariables(pstor_path, &path)))
            path = oru::wstring_t(pstor_fallback);
        return m_storage_factory->CreateStorageFromFile(path, 0, m_root.put());
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode TestPStorageProviderImpl::GetPersistentStorage(std::uint32_t key,
                                                               oru::IPersistentStorage** out) {
    if (!out)
        return oru::codes::invalid_argument;
    try {
        const oru::string_t name = ClientNodeName(key);
        oru::objptr_t<oru::IStorage> node;
        {
            // Lookup and creation share one lock, so two threads that bring the same new key
            // cannot both miss the node and both create it.
            oru::detail::CriticalSectionLock lock(m_lock);
            if (oru::Failed(m_root->OpenNode(name.c_str(), node.put()))) {
                const oru::ResultCode rc = m_root->CreateNode(name.c_str(), node.put());
                if (oru::Failed(rc))
                    return rc;
            }
        }
        return CreatePersistentStorage(Locator(), node.get(), out);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode TestPStorageProviderFactoryCallback(oru::IServiceLocator*, oru::clsid_t clsid,
                                                    oru::IObjectFactory** out) noexcept {
    return bridge::FactoryOfClass<oru::GenericObjectFactory<TestPStorageProviderImpl>>(
        bridge::clsids::pstorage_provider, clsid, out);
}

} // namespace updater_helpers
