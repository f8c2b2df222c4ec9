// The node tree of a JSON document.
//
// Scalars stay as text: a value node holds its text (UTF-8 or raw bytes) and whether it was a JSON
// string (quoted) or a bare token such as a number, true or false. Arrays and objects own their
// children; a null child pointer is a JSON null. Object member names are not unique: adding always
// appends, finding and removing take the first member of that name.
//
// Children live in linked lists, so the address of a child slot stays valid while siblings are added
// or removed; the storage's node handles keep such addresses.
//
// Array names are decimal indexes (one or more digits "0" to "9", of any length); NthChild writes an
// element's name with at least 4 digits ("0000", "0001", ...).
#pragma once

#include "rtl/result_code.h"
#include "rtl/string.h"

#include <cstdint>
#include <list>
#include <string_view>

namespace oru::json {

class ValueNode;
class ArrayNode;
class ObjectNode;
class Sink;

// Which children CountChildren and NthChild look at.
enum class ChildKind : std::uint32_t {
    values = 0, // value children
    nodes = 1,  // arrays, objects and nulls
};

// The writer's layout. `first`: negative writes the brackets without line breaks around them,
// otherwise the extra indentation of containers nested in objects. `second`: the indentation step of
// members and elements; negative also drops the blanks after "{", "[", ",", ":" and before "}" and
// "]". `skip_unique_id`: the storage ignores values named "unique_id". `arrow`: members are written
// with "=>" instead of ":".
struct WriteOptions {
    std::int32_t first = 4;
    std::int32_t second = 2;
    bool skip_unique_id = false;
    bool arrow = false;
};

class Node {
public:
    // Destroys the node and, for containers, every child.
    virtual ~Node() = default;

    virtual ValueNode* AsValue() noexcept { return nullptr; }
    virtual ArrayNode* AsArray() noexcept { return nullptr; }
    virtual ObjectNode* AsObject() noexcept { return nullptr; }

    // Adds a child (null) and gives the address of its slot.
    virtual ResultCode AddChild(std::string_view name, Node**& slot) = 0;
    virtual ResultCode RemoveChild(std::string_view name) = 0;
    // The slot of the child of that name, or 0x8000004C "Not found" (slot null).
    virtual ResultCode FindChild(std::string_view name, Node**& slot) = 0;
    virtual ResultCode CountChildren(ChildKind kind, std::uint32_t& count) = 0;
    // The n-th child (from 0) of that kind: its name (for arrays formatted into `name_text`) and its
    // slot; 0x8000004C with both cleared when there are n or fewer such children.
    virtual ResultCode NthChild(std::uint32_t n, ChildKind kind, string_t& name_text, std::string_view* name,
                                Node*** slot) = 0;
    // Writes the node as JSON text (see json_grammar.h for the layout).
    virtual ResultCode Write(Sink& sink, bool new_line, std::uint32_t indentation,
                             const WriteOptions& options) const = 0;

protected:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// A scalar: text and the quoted flag. It has no children: the child operations answer 0x80000042
// "Not supported".
class ValueNode final : public Node {
public:
    ValueNode() = default;
    ValueNode(string_t text, bool quoted)
        : m_text(std::move(text))
        , m_quoted(quoted) {}

    ValueNode* AsValue() noexcept override { return this; }
    ResultCode AddChild(std::string_view name, Node**& slot) override;
    ResultCode RemoveChild(std::string_view name) override;
    ResultCode FindChild(std::string_view name, Node**& slot) override;
    ResultCode CountChildren(ChildKind kind, std::uint32_t& count) override;
    ResultCode NthChild(std::uint32_t n, ChildKind kind, string_t& name_text, std::string_view* name,
                        Node*** slot) override;
    // A quoted value as an escaped JSON string; an unquoted one as its text (0x8000006A "Invalid
    // state" when that is empty).
    ResultCode Write(Sink& sink, bool new_line, std::uint32_t indentation,
                     const WriteOptions& options) const override;

    string_t& Text() noexcept { return m_text; }
    const string_t& Text() const noexcept { return m_text; }
    bool Quoted() const noexcept { return m_quoted; }
    void SetQuoted(bool quoted) noexcept { m_quoted = quoted; }

private:
    string_t m_text;
    bool m_quoted = true;
};

class ArrayNode final : public Node {
public:
    // Decision: adding at an index more than this many elements behind the end is refused with
    // 0x80000046 "Invalid argument". The gap would be filled with nulls, so a single wrong name could
    // otherwise take all memory; growing an array one index after another has no limit.
    static constexpr std::uint64_t max_gap = 0x100000;

    ~ArrayNode() override;

    ArrayNode* AsArray() noexcept override { return this; }
    // At or behind the end: nulls are appended until the element exists. Below the end: the slot is
    // given only when it holds null, else 0x80000067 "Already done".
    ResultCode AddChild(std::string_view name, Node**& slot) override;
    ResultCode RemoveChild(std::string_view name) override;
    ResultCode FindChild(std::string_view name, Node**& slot) override;
    ResultCode CountChildren(ChildKind kind, std::uint32_t& count) override;
    ResultCode NthChild(std::uint32_t n, ChildKind kind, string_t& name_text, std::string_view* name,
                        Node*** slot) override;
    ResultCode Write(Sink& sink, bool new_line, std::uint32_t indentation,
                     const WriteOptions& options) const override;

    // Appends a null element and gives its slot (the reader's way of adding).
    Node** Append();
    std::uint32_t Count() const noexcept { return static_cast<std::uint32_t>(m_elements.size()); }

private:
    std::list<Node*> m_elements;
};

class ObjectNode final : public Node {
public:
    struct Member {
        string_t name;
        Node* child;
    };

    ~ObjectNode() override;

    ObjectNode* AsObject() noexcept override { return this; }
    // Appends a member with a null child, also when the name exists.
    ResultCode AddChild(std::string_view name, Node**& slot) override;
    ResultCode RemoveChild(std::string_view name) override;
    ResultCode FindChild(std::string_view name, Node**& slot) override;
    ResultCode CountChildren(ChildKind kind, std::uint32_t& count) override;
    ResultCode NthChild(std::uint32_t n, ChildKind kind, string_t& name_text, std::string_view* name,
                        Node*** slot) override;
    ResultCode Write(Sink& sink, bool new_line, std::uint32_t indentation,
                     const WriteOptions& options) const override;

    // Appends a member holding null and gives its slot.
    Node** Append(string_t name);
    std::uint32_t Count() const noexcept { return static_cast<std::uint32_t>(m_members.size()); }

private:
    std::list<Member> m_members;
};

// A child is a node (in the sense of ChildKind::nodes) unless it is a value.
inline bool IsValue(const Node* child) noexcept {
    return child && const_cast<Node*>(child)->AsValue();
}

} // namespace oru::json
