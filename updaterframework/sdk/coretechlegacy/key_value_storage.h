// update_helpers::KeyValueStorageImpl: small named byte values that the update components keep
// between runs (class 0x40dbfe31), in the XML file "%Data%/key_value_stor.xml" ("key_value_stor.xml"
// in the current folder when the expansion fails). Keys become narrow names byte for byte; values
// travel as byte-vector variants (0x1007).
//
// Reads share one reader-writer lock; writes, removals and flushes hold it exclusively. The lock is
// not re-entrant. A write reaches the file at Flush and when the object goes (in practice at the
// locator's shutdown).
//
// Made on the process heap by an oru::GenericObject2Factory; the count starts at 1.
#pragma once

#include "app_core/key_value_storage.h"

#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/storage.h"
#include "rtl/tracer.h"

#include <shared_mutex>

namespace update_helpers {

class KeyValueStorageImpl : public app_core::component::IKeyValueStorage {
public:
    using interfaces = oru::interface_list<app_core::component::IKeyValueStorage>;

    // Takes the environment, the XML storage factory and the tracer from the locator (a missing one
    // throws oru::GetInterfaceException) and opens the file; a failed open throws
    // oru::CheckResultFailedException with the factory's code.
    explicit KeyValueStorageImpl(oru::IServiceLocator* locator);

    oru::ResultCode GetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                             oru::types::vector_t<std::uint8_t>* value) override;
    oru::ResultCode SetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                             const std::uint8_t* value_first, const std::uint8_t* value_last) override;
    oru::ResultCode RemoveValue(const std::uint8_t* key_first, const std::uint8_t* key_last) override;
    oru::ResultCode Flush() override;

protected:
    // Flushes (result ignored).
    ~KeyValueStorageImpl();

private:
    oru::objptr_t<oru::ITracer> m_tracer;
    oru::objptr_t<oru::IStorage> m_storage;
    std::shared_mutex m_lock;
};

} // namespace update_helpers
