/*
 * Implements a storage of named nodes and values that is kept as a JSON tree in memory and saved
 * to a stream. A handle works through the address of the slot that holds its node, so an empty
 * slot becomes an array or an object only when something is first written through it. Changes
 * touch the tree and set the storage's modified flag; Load fills the tree from a stream, and Flush
 * builds the whole text before Replace overwrites the stream. Finding children is left to the
 * container nodes, and turning values into text and back to WriteValue and ReadValue.
 */
#include "json_storage_objects.h"

#include "rtl/exception_to_result.h"
#include "rtl/variant.h"
#include "serialization/json_grammar.h"
#include "serialization/json_value.h"

#include <cstring>
#include <memory>
#include <new>

namespace oru::json {

namespace {

// Streams are written in pieces of at most this many bytes.
constexpr std::uint32_t max_piece = 0x10000000;

bool NamesAnArray(std::string_view name) {
    // "0000" and "0012" count as array names, while "123" is too short and "12a4" has a letter, so
    // both of these lead to an object.
    if (name.size() < 4)
        return false;
    for (const char c : name)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The name protocol: the size needed with a null or small buffer, else the name and a NUL.
ResultCode CopyName(std::string_view name, char* buffer, std::uint32_t* size) {
    if (!size)
        return codes::invalid_argument;
    // For "abc" this is 4, with the NUL. A null buffer or one of 3 bytes gets 4 back in `size`,
    // while a successful copy reports 3, the length without the NUL.
    const auto needed = static_cast<std::uint32_t>(name.size() + 1);
    if (!buffer) {
        *size = needed;
        return codes::no_error;
    }
    if (*size < needed) {
        *size = needed;
        return codes::buffer_too_small;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = 0;
    *size = needed - 1;
    return codes::no_error;
}

// Writes all of `text` from the stream's position in pieces; a short write gives 0x80000041.
ResultCode WriteAll(IIO& stream, const char* text, std::uint64_t length) {
    // An empty text makes no Write call and succeeds.
    while (length > 0) {
        const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, max_piece));
        std::uint32_t written = 0;
        if (const ResultCode code = stream.Write(text, piece, &written); Failed(code))
            return code;
        if (written != piece)
            return codes::out_of_memory;
        text += piece;
        length -= piece;
    }
    return codes::no_error;
}

// The stream's whole content, or false when it cannot be read back.
bool ReadBack(IIO& stream, string_t& content) noexcept try {
    std::uint64_t size = 0;
    // The size has to fit the 32-bit count that Read takes. The seek is needed because the stream
    // may stand anywhere, for example at its end after an earlier write.
    if (Failed(stream.GetSize(&size)) || size >= 0xFFFFFFF0u || Failed(stream.Seek(seek_begin, 0, nullptr)))
        return false;
    content.resize(static_cast<string_t::size_type>(size));
    std::uint32_t read = 0;
    // An empty stream counts as read back, so Replace may restore it to empty. A short read does
    // not count, since writing back a part would pass for the old document.
    return size == 0 || (!Failed(stream.Read(content.data(), content.size(), &read)) && read == size);
} catch (...) {
    return false; // no room for a copy: the flush goes on without one
}

} // namespace

// --- node operations ---------------------------------------------------------------------------

ResultCode NodeAccess::Container(std::string_view first_name, Node*& container) {
    if (!*m_slot) {
        // An empty name cannot choose between array and object, so it is refused here only while
        // the slot is empty. Once a container exists its kind stays, and the container itself
        // judges the names it is given.
        if (first_name.empty())
            return codes::invalid_argument;
        if (NamesAnArray(first_name))
            *m_slot = new ArrayNode();
        else
            *m_slot = new ObjectNode();
    }
    container = *m_slot;
    return codes::no_error;
}

// The handle is bound to the slot and not to the node in it, because that node may be made or
// replaced later. The name is copied, since the view may point into a local of the caller.
ResultCode NodeAccess::NewHandle(Node** slot, std::string_view name, IStorage** out) {
    *out = Object<NodeHandle>::New(
        nullptr, slot, m_storage,
        string_t(name.data(), static_cast<string_t::size_type>(name.size()), nullptr));
    return codes::no_error;
}

ResultCode NodeAccess::CreateNode(const char* name, IStorage** node) noexcept {
    try {
        if (!name || !node)
            return codes::invalid_argument;
        // Set before the tree is touched, so that a change cut short by an exception still counts
        // as one.
        m_storage.MarkModified();
        Node* container = nullptr;
        if (const ResultCode code = Container(name, container); Failed(code))
            return code;
        Node** child = nullptr;
        if (const ResultCode code = container->AddChild(name, child); Failed(code))
            return code;
        // If the child's slot is still empty, the first CreateNode or SetValue through the new
        // handle makes its container, by the name given there.
        return NewHandle(child, name, node);
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode NodeAccess::RemoveNode(const char* name) noexcept {
    try {
        if (!name)
            return codes::invalid_argument;
        m_storage.MarkModified();
        if (!*m_slot)
            return codes::not_found;
        Node** child = nullptr;
        // Only a value is refused here. A failed lookup falls through, so that RemoveChild gives
        // the result for a missing name.
        if ((*m_slot)->FindChild(name, child) == codes::no_error && IsValue(*child))
            return codes::invalid_type;
        return (*m_slot)->RemoveChild(name);
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode NodeAccess::OpenNodeByIndex(std::uint32_t n, IStorage** node) noexcept {
    try {
        if (!node)
            return codes::invalid_argument;
        if (!*m_slot)
            return codes::not_found;
        // Declared next to `name` so that a name view backed by this string is still valid when
        // NewHandle copies it.
        string_t text;
        std::string_view name;
        Node** child = nullptr;
        if (const ResultCode code = (*m_slot)->NthChild(n, ChildKind::nodes, text, &name, &child);
            Failed(code))
            return code;
        return NewHandle(child, name, node);
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode NodeAccess::OpenNode(const char* name, IStorage** node) noexcept {
    try {
        if (!name || !node)
            return codes::invalid_argument;
        if (!*m_slot)
            return codes::not_found;
        Node** child = nullptr;
        if (const ResultCode code = (*m_slot)->FindChild(name, child); Failed(code))
            return code;
        // A value under this name counts as not found, whereas RemoveNode answers invalid_type in
        // the same case.
        if (IsValue(*child))
            return codes::not_found;
        return NewHandle(child, name, node);
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode NodeAccess::GetName(char* buffer, std::uint32_t* size) noexcept {
    return CopyName(std::string_view(m_name.data(), m_name.size()), buffer, size);
}

ResultCode NodeAccess::CountNodes(std::uint32_t* count) noexcept {
    if (!count)
        return codes::invalid_argument;
    *count = 0;
    // A slot without a container has zero children and is no error here, while the calls that take
    // an index answer not_found for it.
    return *m_slot ? (*m_slot)->CountChildren(ChildKind::nodes, *count) : codes::no_error;
}

ResultCode NodeAccess::CountValues(std::uint32_t* count) noexcept {
    if (!count)
        return codes::invalid_argument;
    *count = 0;
    return *m_slot ? (*m_slot)->CountChildren(ChildKind::values, *count) : codes::no_error;
}

ResultCode NodeAccess::NthName(std::uint32_t n, ChildKind kind, char* buffer, std::uint32_t* size) {
    // Tested before the slot, so that a null `size` gives invalid_argument even on an empty node;
    // CopyName would notice it only after the lookup.
    if (!size)
        return codes::invalid_argument;
    if (!*m_slot)
        return codes::not_found;
    string_t text;
    std::string_view name;
    Node** child = nullptr;
    if (const ResultCode code = (*m_slot)->NthChild(n, kind, text, &name, &child); Failed(code))
        return code;
    return CopyName(name, buffer, size);
}

ResultCode NodeAccess::GetNodeName(std::uint32_t n, char* buffer, std::uint32_t* size) noexcept {
    try {
        return NthName(n, ChildKind::nodes, buffer, size);
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode NodeAccess::GetValueName(std::uint32_t n, char* buffer, std::uint32_t* size) noexcept {
    try {
        return NthName(n, ChildKind::values, buffer, size);
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode NodeAccess::SetValue(const char* name, const types::variant_t& value,
                                IValueConverter* converter) noexcept {
    try {
        if (!name)
            return codes::invalid_argument;
        m_storage.MarkModified();
        // With this option the value is dropped but reported as stored. The rule holds at any
        // depth, because the sub-node handles ask the same storage for its options.
        if (m_storage.Options().skip_unique_id && std::strcmp(name, "unique_id") == 0)
            return codes::no_error;
        Node* container = nullptr;
        if (const ResultCode code = Container(name, container); Failed(code))
            return code;
        Node** child = nullptr;
        // The result is kept and not returned at once, since not_found is a normal outcome: it
        // decides below between adding a child and replacing one.
        const ResultCode found = container->FindChild(name, child);
        if (found == codes::no_error && !IsValue(*child))
            return codes::invalid_type;
        if (Failed(found) && found != codes::not_found)
            return found;
        // Setting an empty variant removes the value; if there was none, the caller gets
        // not_found.
        if (value.empty())
            return Failed(found) ? found : container->RemoveChild(name);

        // The text is made in a separate node first, so a value that cannot be converted neither
        // adds a child nor harms the old value.
        auto filled = std::make_unique<ValueNode>();
        if (const ResultCode code = WriteValue(*filled, value, converter); Failed(code))
            return code; // the new node goes; nothing changes in the tree
        if (Failed(found)) {
            if (const ResultCode code = container->AddChild(name, child); Failed(code))
                return code;
        } else {
            // The old node goes only when its replacement is complete. The slot dangles until the
            // assignment that follows, so nothing that can fail may come between.
            delete *child;
        }
        *child = filled.release();
        return codes::no_error;
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode NodeAccess::GetValueByIndex(std::uint32_t n, types::variant_t& value,
                                       IValueConverter* converter) noexcept {
    try {
        if (!*m_slot)
            return codes::not_found;
        string_t text;
        std::string_view name;
        Node** child = nullptr;
        if (const ResultCode code = (*m_slot)->NthChild(n, ChildKind::values, text, &name, &child);
            Failed(code))
            return code;
        // Asking NthChild for ChildKind::values is what allows AsValue to be used here without a
        // check.
        return ReadValue(*(*child)->AsValue(), value, converter);
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

ResultCode NodeAccess::GetValue(const char* name, types::variant_t& value,
                                IValueConverter* converter) noexcept {
    try {
        if (!name)
            return codes::invalid_argument;
        if (!*m_slot)
            return codes::not_found;
        Node** child = nullptr;
        if (const ResultCode code = (*m_slot)->FindChild(name, child); Failed(code))
            return code;
        if (!IsValue(*child))
            return codes::not_found;
        return ReadValue(*(*child)->AsValue(), value, converter);
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

// Reached through a sub-node handle, and it saves the whole document, not just that node's part.
ResultCode NodeAccess::Flush() noexcept {
    return m_storage.Flush();
}

// --- the storage -------------------------------------------------------------------------------

Storage::Storage(IIO* stream, const StorageOptions& options, bool auto_save) noexcept
    : NodeAccess(&m_root, *this, string_t())
    , m_stream(stream)
    , m_options(options)
    , m_auto_save(auto_save) {}

Storage::~Storage() {
    // Has to come before the tree is deleted, because Flush writes from m_root. An unchanged
    // storage leaves its stream alone.
    if (m_auto_save && m_modified)
        Flush();
    delete m_root;
}

ResultCode Storage::Load(IIO* stream) {
    StreamInput input(stream);
    // The modified flag is not set, so an auto-save storage that is loaded and never changed does
    // not rewrite its stream.
    if (const ResultCode code = ParseValue(input, &m_root, 0); Failed(code))
        return code;
    // The root has to be an array or an object, because the node operations need a container; a
    // document that is a lone value is refused.
    if (!m_root || m_root->AsValue())
        return codes::unexpected;
    return codes::no_error;
}

ResultCode Storage::Flush() noexcept {
    try {
        if (!m_stream)
            return codes::invalid_state;
        // Decision: the whole text is built before the stream is emptied, so that a document that
        // cannot be written (no memory) leaves the stored one as it was.
        string_t text;
        StringSink sink(text);
        // Stands in for the root when nothing was ever added, so that an untouched storage is
        // written as an empty object.
        const ObjectNode empty;
        if (const ResultCode code =
                WriteDocument(m_root ? *m_root : static_cast<const Node&>(empty), sink, m_options);
            Failed(code))
            return code;
        if (const ResultCode code = Replace(text); Failed(code))
            return code;
        // Cleared only after Replace has succeeded. After a failed flush the flag stays as it was,
        // so an auto-save storage tries again in its destructor.
        m_modified = false;
        return codes::no_error;
    } catch (...) {
        return CurrentExceptionToResult();
    }
}

// Empties the stream and writes the text. When writing fails, the previous content (read back before,
// when the stream can be read) is written again, so that a full disk does not lose the document.
ResultCode Storage::Replace(const string_t& text) {
    IIO& stream = *m_stream;
    string_t previous;
    // Has to happen before SetSize(0), which destroys the only stored copy.
    const bool kept = ReadBack(stream, previous);
    if (const ResultCode code = stream.SetSize(0); Failed(code))
        return code;
    // Reading back has moved the position, so writing must first return to the start.
    ResultCode code = stream.Seek(seek_begin, 0, nullptr);
    if (!Failed(code))
        code = WriteAll(stream, text.data(), text.size());
    if (Failed(code)) {
        // The stream is emptied again because a part of the new text may already be there. The
        // results of restoring are ignored, and the caller gets the error of the first write.
        if (kept && !Failed(stream.SetSize(0)) && !Failed(stream.Seek(seek_begin, 0, nullptr)))
            WriteAll(stream, previous.data(), previous.size());
        return code;
    }
    // A failure here also reaches Storage::Flush, which then leaves the modified flag alone.
    return stream.Flush();
}

} // namespace oru::json
