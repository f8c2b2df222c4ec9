// The record file of a stand-in module: an XML file in the folder of the framework variable "Data",
// opened through the base services' XML storage factory (0x570372fa) of the module's locator. Every
// change is read, changed and flushed under one lock of the module (the storage's flush replaces the
// file through a temporary file), so that the module's objects, each keeping its own node of the
// root, never overwrite each other's nodes. The file is kept across runs.
#pragma once

#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "rtl/storage.h"
#include "rtl/string.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>

namespace record_file {

// "%Data%/" and `file_name`, expanded through the locator's oru::IEnvironment.
oru::ResultCode DataFilePath(oru::IServiceLocator* locator, const char16_t* file_name, oru::wstring_t& path);

// One read-change-flush of the file at `path`: the module's lock is held for the object's life.
class Document {
public:
    Document(oru::IServiceLocator* locator, const oru::wstring_t& path);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The result of opening the file (a missing file opens empty).
    oru::ResultCode Status() const noexcept { return m_status; }
    // The root's child `name`, or null.
    oru::objptr_t<oru::IStorage> Node(const char* name);
    // The root's child `name`, emptied (removed and added again), or null on failure.
    oru::objptr_t<oru::IStorage> ReplaceNode(const char* name);
    // The root's child `name`, added when missing, or null on failure.
    oru::objptr_t<oru::IStorage> OpenOrCreateNode(const char* name);
    oru::ResultCode Flush();

private:
    std::lock_guard<std::mutex> m_lock;
    oru::objptr_t<oru::IStorage> m_root;
    oru::ResultCode m_status;
};

// One change of the file `file_name` under %Data%: the root's child `node_name` (emptied first when
// `replace` is set, else kept or added) is handed to `write`, then the file is flushed. The first
// failing step's code; an exception of `write` as its code.
oru::ResultCode WriteNode(oru::IServiceLocator* locator, const char16_t* file_name, const char* node_name,
                          bool replace, const std::function<oru::ResultCode(oru::IStorage*)>& write) noexcept;

// Typed values of a node: the setters answer the storage's code; the getters leave `value` unchanged
// and answer the code when the node lacks the value or it does not read as the type.
oru::ResultCode SetUInt32(oru::IStorage* node, const char* name, std::uint32_t value);
oru::ResultCode SetUInt64(oru::IStorage* node, const char* name, std::uint64_t value);
oru::ResultCode SetBool(oru::IStorage* node, const char* name, bool value);
oru::ResultCode SetText(oru::IStorage* node, const char* name, const oru::string_t& value);
oru::ResultCode SetText(oru::IStorage* node, const char* name, const oru::wstring_t& value);
oru::ResultCode GetUInt32(oru::IStorage* node, const char* name, std::uint32_t& value);
oru::ResultCode GetUInt64(oru::IStorage* node, const char* name, std::uint64_t& value);
oru::ResultCode GetBool(oru::IStorage* node, const char* name, bool& value);
oru::ResultCode GetText(oru::IStorage* node, const char* name, oru::string_t& value);

// The first failure among the codes, else 0.
inline oru::ResultCode FirstFailure(std::initializer_list<oru::ResultCode> codes) {
    for (const oru::ResultCode rc : codes)
        if (oru::Failed(rc))
            return rc;
    return oru::codes::no_error;
}

// A new child `name` of `node` (several children may share a name), or null.
oru::objptr_t<oru::IStorage> AddChild(oru::IStorage* node, const char* name);

} // namespace record_file
