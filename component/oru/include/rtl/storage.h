// oru::IStorage: the framework's hierarchical storage. A node holds named sub-nodes and named values;
// values pass as oru::types::variant_t. Names are NUL-terminated narrow texts.
//
// Name protocol of GetName, GetNodeName and GetValueName: with a null buffer `*size` becomes the
// name length + 1; with a buffer smaller than length + 1, `*size` becomes length + 1 and the answer
// is 0x80000044 "Buffer too small"; otherwise the name and a NUL are copied and `*size` becomes the
// name length.
#pragma once

#include "rtl/object.h"

#include <cstdint>

namespace oru {

namespace types {
class variant_t;
} // namespace types

// A caller's own text form of values, handed to the value operations.
class IValueConverter {
public:
    // Writes the value as text into `buffer`: `*size` holds the buffer's byte count on entry and the
    // text length on return; 0x80000044 "Buffer too small" with the length needed in `*size`.
    virtual ResultCode ToText(const types::variant_t& value, char* buffer, std::uint32_t* size) = 0;
    // Parses `length` bytes of text into the value.
    virtual ResultCode FromText(const char* text, std::uint32_t length, types::variant_t& value) = 0;

protected:
    ~IValueConverter() = default;
};

struct IStorage : IObject {
    static constexpr iid_t IID = 0xfcbede64;

    // A new sub-node; `*node` is its handle.
    virtual ResultCode CreateNode(const char* name, IStorage** node) = 0;
    virtual ResultCode RemoveNode(const char* name) = 0;
    // The n-th sub-node (from 0), values not counted.
    virtual ResultCode OpenNodeByIndex(std::uint32_t n, IStorage** node) = 0;
    virtual ResultCode OpenNode(const char* name, IStorage** node) = 0;
    virtual ResultCode GetName(char* buffer, std::uint32_t* size) = 0;
    virtual ResultCode CountNodes(std::uint32_t* count) = 0;
    virtual ResultCode GetNodeName(std::uint32_t n, char* buffer, std::uint32_t* size) = 0;
    virtual ResultCode CountValues(std::uint32_t* count) = 0;
    virtual ResultCode GetValueName(std::uint32_t n, char* buffer, std::uint32_t* size) = 0;
    // Stores a value; an empty variant removes it.
    virtual ResultCode SetValue(const char* name, const types::variant_t& value,
                                IValueConverter* converter) = 0;
    virtual ResultCode GetValueByIndex(std::uint32_t n, types::variant_t& value,
                                       IValueConverter* converter) = 0;
    virtual ResultCode GetValue(const char* name, types::variant_t& value, IValueConverter* converter) = 0;
    // Writes the whole document to the storage's stream.
    virtual ResultCode Flush() = 0;

protected:
    ~IStorage() = default;
};

} // namespace oru
