// The objects behind the JSON storage: the storage (the root node's handle) and the handles of its
// sub-nodes. Both implement every oru::IStorage operation over the slot that holds their node.
#pragma once

#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "serialization/json_storage.h"

#include <string_view>

namespace oru::json {

class Storage;

// The node operations over one child slot of the tree.
class NodeAccess : public IStorage {
public:
    using interfaces = interface_list<IStorage>;

    ResultCode CreateNode(const char* name, IStorage** node) noexcept override;
    ResultCode RemoveNode(const char* name) noexcept override;
    ResultCode OpenNodeByIndex(std::uint32_t n, IStorage** node) noexcept override;
    ResultCode OpenNode(const char* name, IStorage** node) noexcept override;
    ResultCode GetName(char* buffer, std::uint32_t* size) noexcept override;
    ResultCode CountNodes(std::uint32_t* count) noexcept override;
    ResultCode GetNodeName(std::uint32_t n, char* buffer, std::uint32_t* size) noexcept override;
    ResultCode CountValues(std::uint32_t* count) noexcept override;
    ResultCode GetValueName(std::uint32_t n, char* buffer, std::uint32_t* size) noexcept override;
    ResultCode SetValue(const char* name, const types::variant_t& value,
                        IValueConverter* converter) noexcept override;
    ResultCode GetValueByIndex(std::uint32_t n, types::variant_t& value,
                               IValueConverter* converter) noexcept override;
    ResultCode GetValue(const char* name, types::variant_t& value,
                        IValueConverter* converter) noexcept override;
    ResultCode Flush() noexcept override;

protected:
    NodeAccess(Node** slot, Storage& storage, string_t name) noexcept
        : m_slot(slot)
        , m_storage(storage)
        , m_name(std::move(name)) {}
    ~NodeAccess() = default;

private:
    // The node's container, made on first use from the name: an array for 4 or more digits, else an
    // object.
    ResultCode Container(std::string_view first_name, Node*& container);
    ResultCode NewHandle(Node** slot, std::string_view name, IStorage** out);
    ResultCode NthName(std::uint32_t n, ChildKind kind, char* buffer, std::uint32_t* size);

    Node** m_slot;
    Storage& m_storage;
    string_t m_name;
};

// A sub-node's handle; it does not keep the storage alive.
class NodeHandle : public NodeAccess {
public:
    NodeHandle(Node** slot, Storage& storage, string_t name) noexcept
        : NodeAccess(slot, storage, std::move(name)) {}
};

class Storage : public NodeAccess {
public:
    // `stream` is null for a read-only storage.
    Storage(IIO* stream, const StorageOptions& options, bool auto_save) noexcept;
    // Flushes a modified auto-save storage (errors ignored), then destroys the tree.
    ~Storage();

    // Writes the document to the stream: the text is built completely before the stream is touched,
    // and when writing it fails the previous content is put back (as far as the stream allows).
    ResultCode Flush() noexcept override;

    // Reads the document from the stream's current position (the storage's own stream, or the one a
    // read-only storage is loaded from).
    ResultCode Load(IIO* stream);

    void MarkModified() noexcept { m_modified = true; }
    const StorageOptions& Options() const noexcept { return m_options; }

private:
    ResultCode Replace(const string_t& text);

    Node* m_root = nullptr;
    objptr_t<IIO> m_stream;
    StorageOptions m_options;
    bool m_auto_save;
    bool m_modified = false;
};

} // namespace oru::json
