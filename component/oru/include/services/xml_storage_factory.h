// The XML storage factories of the base services: oru::IXmlStorageFactory opens an XML file as an
// oru::IStorage, oru::IXmlStorageFactory2 reads one from a byte stream.
//
// The root storage is the document element; sub-nodes are child elements in document order and
// values are the element's attributes. A value is read into the type the caller's variant asks for
// (an empty variant reads as a UTF-16 string). Flush writes the whole document back: to the file
// through a temporary file that replaces it (a crash leaves the old file whole), or to the stream
// from its start.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"

#include <cstdint>

namespace oru {

struct IIO;
struct IStorage;

// Open flags. Without xml_storage_read_only a missing file gives an empty document that Flush
// creates; with it the file must exist and Flush answers 0x80000045 "Access denied".
constexpr std::uint32_t xml_storage_read_only = 1;

struct IXmlStorageFactory : IObject {
    static constexpr iid_t IID = 0x570372fa;

    // A new empty document bound to no file (not provided by every implementation: 0x80000043).
    virtual ResultCode CreateStorage(const char* root_name, IStorage** out) = 0;
    // The XML file at `path` as a storage.
    virtual ResultCode CreateStorageFromFile(const wstring_t& path, std::uint32_t flags, IStorage** out) = 0;

protected:
    ~IXmlStorageFactory() = default;
};

struct IXmlStorageFactory2 : IObject {
    static constexpr iid_t IID = 0x47eaa67d;

    // A new empty document bound to no stream (not provided by every implementation: 0x80000043).
    virtual ResultCode CreateStorage(const char* root_name, IStorage** out) = 0;
    // The XML text of `stream`, read from its start, as a storage; the storage keeps the stream.
    virtual ResultCode CreateStorageFromIO(IIO* stream, std::uint32_t flags, IStorage** out) = 0;

protected:
    ~IXmlStorageFactory2() = default;
};

} // namespace oru
