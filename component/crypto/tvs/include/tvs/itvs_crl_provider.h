// The revocation container provider: ITvsCrlProvider hands out the current container
// (ITvsCrlContainer); IStorageUpdateDelegate replaces it in three steps during an update of its
// storage (storage::IDataStorage).
#pragma once

#include "rtl/io.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstdint>

namespace oru {
struct IServiceLocator;
}

namespace storage {

// A storage of named items. Only OpenStream is used by the signature library; the other five
// operations are the storage's own (their bridge implementation answers them with fixed codes).
struct IDataStorage : oru::IObject {
    static constexpr oru::iid_t IID = 0x120fa4a1;

    virtual oru::ResultCode OpenStream(const char16_t* name, std::uint32_t write, oru::IIO** stream) = 0;
    virtual oru::ResultCode DeleteItem(const char16_t* name) = 0;
    virtual oru::ResultCode RenameItem(const char16_t* from, const char16_t* to) = 0;
    virtual oru::ResultCode GetItemCount(std::uint32_t* count) = 0;
    virtual oru::ResultCode GetItemName(std::uint32_t index, oru::basic_string_t<char16_t>* name) = 0;
    virtual oru::ResultCode Commit() = 0;

protected:
    ~IDataStorage() = default;
};

} // namespace storage

struct StorageUpdateItem {
    oru::basic_string_t<char16_t> name;
    std::uint32_t value = 0;
};

// What changed in a storage: a text and the changed items (the provider reads only the item names).
struct StorageUpdateInfo {
    oru::basic_string_t<char16_t> text;
    oru::types::vector_t<StorageUpdateItem> items;
};

struct IStorageUpdateDelegate : oru::IObject {
    static constexpr oru::iid_t IID = 0x08d05dd5;

    virtual oru::ResultCode VerifyUpdate(storage::IDataStorage* storage, const StorageUpdateInfo* info) = 0;
    virtual oru::ResultCode HandleUpdate(storage::IDataStorage* storage, const StorageUpdateInfo* info) = 0;
    virtual oru::ResultCode RollbackUpdate(storage::IDataStorage* storage, const StorageUpdateInfo* info) = 0;

protected:
    ~IStorageUpdateDelegate() = default;
};

// One accepted revocation container; its bytes never change.
struct ITvsCrlContainer : oru::IObject {
    static constexpr oru::iid_t IID = 0xf9ee4fa1;

    // Always 0: [*begin, *end) are the bytes, valid while the caller holds its reference.
    virtual oru::ResultCode GetData(const std::uint8_t** begin, const std::uint8_t** end) = 0;

protected:
    ~ITvsCrlContainer() = default;
};

struct ITvsCrlProvider : oru::IObject {
    static constexpr oru::iid_t IID = 0x4dc59dd8;

    // 0 and the current container with one reference (what `*container` held is released).
    virtual oru::ResultCode GetCrlContainer(ITvsCrlContainer** container) = 0;

protected:
    ~ITvsCrlProvider() = default;
};

namespace crypto::tvs::crl_provider {

constexpr oru::clsid_t CLSID_CrlProvider = 0xb072fcf6;
// The item of the storage that holds the revocation container.
constexpr const char16_t* crl_item_name = u"tvscrl.rdb";

// The creation of the provider over the locator (tracer, ITvsTrustedRootProvider required,
// ITvsTestRootProvider optional) and the storage holding "tvscrl.rdb": 0 and the new provider (one
// reference) in `*out`, or the failure of a lookup, of reading or of verifying the container (traced
// through the locator with "oruCreateObject: "), `*out` untouched.
oru::ResultCode CreateCrlProvider(oru::IServiceLocator* locator, storage::IDataStorage* storage,
                                  oru::IObject** out) noexcept;
// The same from the two objects a version-2 constructor caller puts into words 4 and 5 of the creation
// record: the first of them that answers storage::IDataStorage is the storage (0x80000046 for none).
oru::ResultCode CreateCrlProvider(oru::IServiceLocator* locator, oru::IObject* const (&caller_objects)[2],
                                  oru::IObject** out) noexcept;

} // namespace crypto::tvs::crl_provider
