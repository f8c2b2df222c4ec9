/*
 * Makes JSON storages over a stream, either new and empty or loaded from its content. The shorter
 * overloads forward with auto-save off, and a private helper builds the object and turns an
 * exception into a result code. The caller's pointer is set only on success.
 */
#include "json_storage_objects.h"

#include "rtl/exception_to_result.h"

#include <new>

namespace oru::json {

namespace {

class StorageFactory : public IStorageFactory, public IStorageFactory2 {
public:
    using interfaces = interface_list<IStorageFactory, IStorageFactory2>;

    ResultCode Create(IIO* stream, const StorageOptions* options, IStorage** out) noexcept override {
        return Create(stream, options, false, out);
    }
    ResultCode Load(IIO* stream, bool read_only, const StorageOptions* options,
                    IStorage** out) noexcept override {
        return Load(stream, read_only, options, false, out);
    }

    ResultCode Create(IIO* stream, const StorageOptions* options, bool auto_save,
                      IStorage** out) noexcept override {
        if (!stream || !out)
            return codes::invalid_argument;
        Object<Storage>* storage = nullptr;
        if (const ResultCode code = New(stream, options, auto_save, storage); Failed(code))
            return code;
        // Makes an empty new document count as a change, so that auto-save writes it even if
        // nothing is added.
        storage->MarkModified();
        *out = storage;
        return codes::no_error;
    }

    ResultCode Load(IIO* stream, bool read_only, const StorageOptions* options, bool auto_save,
                    IStorage** out) noexcept override {
        if (!stream || !out)
            return codes::invalid_argument;
        Object<Storage>* storage = nullptr;
        // A read-only storage reads the stream now and keeps nothing of it.
        if (const ResultCode code =
                New(read_only ? nullptr : stream, options, auto_save && !read_only, storage);
            Failed(code))
            return code;
        ResultCode code = codes::no_error;
        try {
            code = storage->Load(stream);
        } catch (...) {
            code = CurrentExceptionToResult();
        }
        if (Failed(code)) {
            // Drops the reference held here. A failed load has not set the modified flag, so the
            // storage's destructor does not write a half-read tree over the stream, even with
            // auto-save on.
            storage->Release();
            return code;
        }
        *out = storage;
        return codes::no_error;
    }

private:
    static ResultCode New(IIO* stream, const StorageOptions* options, bool auto_save, Object<Storage>*& out) {
        try {
            // Null options mean a default-made StorageOptions.
            out = Object<Storage>::New(nullptr, stream, options ? *options : StorageOptions{}, auto_save);
            return codes::no_error;
        } catch (...) {
            return codes::out_of_memory;
        }
    }
};

} // namespace

// The factory has no fields, so separate instances behave alike.
IStorageFactory* CreateStorageFactory() {
    return Object<StorageFactory>::New(nullptr);
}

} // namespace oru::json
