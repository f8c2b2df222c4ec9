/*
 * Stores byte values under byte keys in one XML-backed storage object and answers with result
 * codes. The constructor opens that storage, and later calls turn the key into a string, take the
 * shared or exclusive side of a single lock and forward the request. Values cross in both
 * directions as byte-vector variants. Reading, writing and removing turn exceptions into result
 * codes, while the constructor lets them out. A callback at the end supplies the class's factory.
 */
#include "coretechlegacy/key_value_storage.h"

#include "bridge_services.h"
#include "generic_factory_registration.h"

#include "rtl/environment.h"
#include "rtl/exception_to_result.h"
#include "rtl/exceptions.h"
#include "rtl/generic_object2_factory.h"
#include "rtl/service_locator.h"
#include "rtl/variant.h"
#include "services/xml_storage_factory.h"

#include <mutex>

namespace update_helpers {

namespace {

constexpr const char* source_unit = "key_value_storage";
constexpr char16_t storage_path[] = u"%Data%/key_value_stor.xml";
constexpr char16_t storage_fallback[] = u"key_value_stor.xml";

// The range is half-open, so a key of three bytes gives three characters and equal pointers give
// an empty name.
oru::string_t keyOf(const std::uint8_t* first, const std::uint8_t* last) {
    return oru::string_t(reinterpret_cast<const char*>(first),
                         static_cast<oru::string_t::size_type>(last - first), nullptr);
}

} // namespace

KeyValueStorageImpl::KeyValueStorageImpl(oru::IServiceLocator* locator) {
    oru::objptr_t<oru::IEnvironment> environment = oru::GetInterface<oru::IEnvironment>(locator);
    oru::objptr_t<oru::IXmlStorageFactory> factory = oru::GetInterface<oru::IXmlStorageFactory>(locator);
    m_tracer = oru::GetTracer(locator);
    oru::wstring_t path;
    // Only a failed expansion selects the fallback name. A file that cannot be opened at the
    // expanded path is not retried there; it ends in the exception below.
    if (oru::Failed(environment->ExpandVariables(storage_path, &path)))
        path = oru::wstring_t(storage_fallback);
    const oru::ResultCode rc = factory->CreateStorageFromFile(path, 0, m_storage.put());
    if (oru::Failed(rc))
        throw oru::CheckResultFailedException(source_unit, __LINE__, rc);
}

KeyValueStorageImpl::~KeyValueStorageImpl() {
    // Taken without the lock, so no other call may still be running on the object. If the
    // constructor threw, this destructor does not run.
    m_storage->Flush();
}

oru::ResultCode KeyValueStorageImpl::GetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                                              oru::types::vector_t<std::uint8_t>* value) {
    if (!value)
        return oru::codes::invalid_argument;
    try {
        oru::types::variant_t read;
        // The variant holds an empty byte vector from the start, so a successful read that leaves
        // it alone yields an empty value.
        read.set_byte_vector(oru::types::byte_vector());
        std::shared_lock<std::shared_mutex> lock(m_lock);
        const oru::ResultCode rc = m_storage->GetValue(keyOf(key_first, key_last).c_str(), read, nullptr);
        // A failed read returns before the assignment, so the caller's vector keeps its old
        // contents.
        if (oru::Failed(rc))
            return rc;
        *value = std::move(read.as_byte_vector());
        return oru::codes::no_error;
    } catch (...) {
        return oru::HandleCurrentException(m_tracer.get(), nullptr);
    }
}

oru::ResultCode KeyValueStorageImpl::SetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                                              const std::uint8_t* value_first,
                                              const std::uint8_t* value_last) {
    try {
        // The value is copied before the lock is taken, which keeps a large copy from holding up
        // readers.
        oru::types::byte_vector bytes;
        bytes.assign(value_first, value_last);
        oru::types::variant_t written;
        written.set_byte_vector(std::move(bytes));
        std::unique_lock<std::shared_mutex> lock(m_lock);
        const oru::ResultCode rc = m_storage->SetValue(keyOf(key_first, key_last).c_str(), written, nullptr);
        // Success codes of every kind are reduced to no_error here, whereas RemoveValue hands on
        // the storage's code as it is.
        return oru::Failed(rc) ? rc : oru::codes::no_error;
    } catch (...) {
        return oru::HandleCurrentException(m_tracer.get(), nullptr);
    }
}

oru::ResultCode KeyValueStorageImpl::RemoveValue(const std::uint8_t* key_first,
                                                 const std::uint8_t* key_last) {
    try {
        const oru::string_t key = keyOf(key_first, key_last);
        std::unique_lock<std::shared_mutex> lock(m_lock);
        return m_storage->RemoveNode(key.c_str());
    } catch (...) {
        return oru::HandleCurrentException(m_tracer.get(), nullptr);
    }
}

oru::ResultCode KeyValueStorageImpl::Flush() {
    // Exclusive, so that no write or removal is halfway through while the storage is flushed.
    std::unique_lock<std::shared_mutex> lock(m_lock);
    return m_storage->Flush();
}

oru::ResultCode KeyValueStorageFactoryCallback(oru::IServiceLocator*, oru::clsid_t clsid,
                                               oru::IObjectFactory** out) noexcept {
    return bridge::FactoryOfClass<oru::GenericObject2Factory<KeyValueStorageImpl>>(
        bridge::clsids::key_value_storage, clsid, out);
}

} // namespace update_helpers
