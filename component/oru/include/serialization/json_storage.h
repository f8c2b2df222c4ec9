// The JSON storage: a JSON document presented as an oru::IStorage over an oru::IIO stream.
//
// A factory creates a storage that is new (written to the stream on flush) or loaded from the stream.
// Scalars keep their JSON text and convert on access (serialization/json_value.h). The storage is
// itself the handle of the root node; the handles of sub-nodes hold no reference on it and must be
// released before it. A node that holds nothing yet becomes an array when the first name used in it
// has 4 or more characters that are all decimal digits, otherwise an object.
//
// Codes: null arguments 0x80000046; missing children 0x8000004C "Not found"; a value where a node is
// needed (or the reverse) on remove and set 0x8000005D "Invalid type"; a flush without a stream
// 0x8000006A "Invalid state"; the reader's and the value conversions' codes otherwise.
#pragma once

#include "rtl/io.h"
#include "rtl/object.h"
#include "rtl/storage.h"
#include "serialization/json_node.h"

namespace oru::json {

// The storage's layout options (first, second, skip-"unique_id", arrow); null selects the defaults
// 4, 2, false, false.
using StorageOptions = WriteOptions;

struct IStorageFactory : IObject {
    static constexpr iid_t IID = 0x2d52630a;

    // A new, empty storage over the stream (one reference taken), written to it on flush.
    virtual ResultCode Create(IIO* stream, const StorageOptions* options, IStorage** out) = 0;
    // A storage holding the document read from the stream's current position. A read-only storage
    // keeps no stream (its flush fails with 0x8000006A). A top-level value that is null or a plain
    // value gives 0x80000040 "Unexpected".
    virtual ResultCode Load(IIO* stream, bool read_only, const StorageOptions* options, IStorage** out) = 0;

protected:
    ~IStorageFactory() = default;
};

// The same with auto-save: a modified storage is flushed at its last release (errors ignored).
struct IStorageFactory2 : IObject {
    static constexpr iid_t IID = 0xfa2d0570;

    virtual ResultCode Create(IIO* stream, const StorageOptions* options, bool auto_save, IStorage** out) = 0;
    virtual ResultCode Load(IIO* stream, bool read_only, const StorageOptions* options, bool auto_save,
                            IStorage** out) = 0;

protected:
    ~IStorageFactory2() = default;
};

// A new factory with one reference (its interface 0 is IStorageFactory). Throws std::bad_alloc when
// the heap is exhausted.
IStorageFactory* CreateStorageFactory();

} // namespace oru::json
