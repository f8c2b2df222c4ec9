/*
 * Offers one stream read-only under one fixed name. Every successful open returns that same
 * stream, so its users share a single position, and a later open moves an earlier reader back to
 * the start.
 */
#include "tvs_data_storage.h"

#include <string>

oru::ResultCode TvsDataStorage::OpenStream(const char16_t* name, std::uint32_t write, oru::IIO** stream) {
    // The write flag is tested first, so a write to an unknown name gives access_denied and not
    // not_found.
    if (write)
        return oru::codes::access_denied;
    // Null has to be ruled out before the view is built, because a string view made from a null
    // pointer is undefined behaviour.
    if (!name || std::u16string_view(name) != crypto::tvs::crl_provider::crl_item_name)
        return oru::codes::not_found;
    if (!stream || !m_stream)
        return oru::codes::invalid_argument;
    const oru::ResultCode rc = m_stream->Seek(0, 0, nullptr);
    if (oru::Failed(rc))
        return rc;
    m_stream->AddRef();
    *stream = m_stream.get();
    return oru::codes::no_error;
}

oru::ResultCode TvsDataStorage::DeleteItem(const char16_t*) {
    return oru::codes::access_denied;
}

oru::ResultCode TvsDataStorage::RenameItem(const char16_t*, const char16_t*) {
    return oru::codes::access_denied;
}

oru::ResultCode TvsDataStorage::GetItemCount(std::uint32_t*) {
    return oru::codes::not_implemented;
}

oru::ResultCode TvsDataStorage::GetItemName(std::uint32_t, oru::basic_string_t<char16_t>*) {
    return oru::codes::not_implemented;
}

oru::ResultCode TvsDataStorage::Commit() {
    return oru::codes::access_denied;
}

oru::objptr_t<storage::IDataStorage> NewTvsDataStorage(oru::IIO* stream) {
    // A process-heap object whose count starts at 1: this holder takes that reference over.
    return oru::objptr_t<storage::IDataStorage>::Attach(
        oru::Object<TvsDataStorage, oru::abi_v2_allocator>::New(nullptr, stream));
}
