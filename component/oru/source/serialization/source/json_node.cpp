/*
 * Implements child access for the three node kinds: arrays address children by decimal index,
 * objects by member name, and value nodes refuse. Lookups and additions hand out a slot, the
 * address of the child pointer inside its container, through which the caller then places or
 * replaces the node. A slot may hold null, which stands for an element or member without a node.
 * Containers own their children and delete them on removal and in their destructors.
 */
#include "serialization/json_node.h"

#include <limits>
#include <new>

namespace oru::json {

namespace {

// A decimal array index of any length; a number too large for 64 bits saturates (no array has that
// many elements, so it is simply behind the end).
ResultCode ParseIndex(std::string_view name, std::uint64_t& index) {
    if (name.empty())
        return codes::invalid_argument;
    constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    index = 0;
    for (const char c : name) {
        if (c < '0' || c > '9')
            return codes::invalid_argument;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The test runs before the multiplication so that nothing wraps. With index
        // 1844674407370955161 the digit 5 still gives exactly the limit, while 6 saturates. A
        // saturated index stays at the limit for all further digits.
        index = index > (limit - digit) / 10 ? limit : index * 10 + digit;
    }
    return codes::no_error;
}

bool OfKind(const Node* child, ChildKind kind) {
    // A child for which IsValue is false matches whichever kind is not ChildKind::values.
    return IsValue(child) == (kind == ChildKind::values);
}

// The index as at least 4 zero-filled digits.
void FormatIndex(std::uint32_t index, string_t& out) {
    // Ten digits hold the largest 32-bit index, 4294967295. They are collected lowest first and
    // written out backwards, so 12 becomes "0012" and 12345 stays "12345". ParseIndex accepts the
    // leading zeros, so the result can serve as a child name again.
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + index % 10);
        index /= 10;
    } while (index != 0);
    out.clear();
    for (int i = n; i < 4; ++i)
        out.append('0');
    while (n > 0)
        out.append(digits[--n]);
}

// Both outputs are required and are cleared up front, so a search that finds nothing leaves an
// empty name and a null slot.
ResultCode ClearNth(std::string_view* name, Node*** slot) {
    if (!name || !slot)
        return codes::invalid_argument;
    *name = {};
    *slot = nullptr;
    return codes::no_error;
}

// child_of extracts the child pointer from an entry, which lets arrays and objects share the
// count.
template <class List, class ChildOf>
std::uint32_t CountOfKind(const List& list, ChildKind kind, ChildOf child_of) {
    std::uint32_t count = 0;
    for (const auto& entry : list)
        count += OfKind(child_of(entry), kind) ? 1 : 0;
    return count;
}

// The element that a child name numbers; not_found at or behind the end.
ResultCode FindElement(std::list<Node*>& elements, std::string_view name, std::list<Node*>::iterator& it) {
    std::uint64_t index = 0;
    if (const ResultCode code = ParseIndex(name, index); Failed(code))
        return code;
    // This bound must come before the advance: it keeps the iterator inside the list and rejects a
    // saturated index.
    if (index >= elements.size())
        return codes::not_found;
    it = elements.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    return codes::no_error;
}

} // namespace

// --- value node: no children -------------------------------------------------------------------

ResultCode ValueNode::AddChild(std::string_view, Node**&) {
    return codes::not_supported;
}
ResultCode ValueNode::RemoveChild(std::string_view) {
    return codes::not_supported;
}
ResultCode ValueNode::FindChild(std::string_view, Node**& slot) {
    slot = nullptr;
    return codes::not_supported;
}
ResultCode ValueNode::CountChildren(ChildKind, std::uint32_t&) {
    return codes::not_supported;
}
ResultCode ValueNode::NthChild(std::uint32_t, ChildKind, string_t&, std::string_view* name, Node*** slot) {
    // Missing outputs are reported as invalid_argument ahead of not_supported.
    const ResultCode cleared = ClearNth(name, slot);
    return Failed(cleared) ? cleared : codes::not_supported;
}

// --- array -------------------------------------------------------------------------------------

ArrayNode::~ArrayNode() {
    for (Node* child : m_elements)
        delete child;
}

// The address stays valid while other elements are added or removed, because a std::list does not
// move its elements.
Node** ArrayNode::Append() {
    return &m_elements.emplace_back(nullptr);
}

// Returns the slot of an existing null element, or extends the array up to the index. With 2
// elements, index 5 appends elements 2 to 5, leaves 2 to 4 null and returns the slot of 5.
ResultCode ArrayNode::AddChild(std::string_view name, Node**& slot) {
    std::uint64_t index = 0;
    if (const ResultCode code = ParseIndex(name, index); Failed(code))
        return code;
    const std::uint64_t count = m_elements.size();
    if (index < count) {
        auto it = m_elements.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(index));
        if (*it)
            return codes::already_done;
        slot = &*it;
        return codes::no_error;
    }
    // The subtraction cannot wrap, since index is at least count here. The second test keeps
    // positions within 32 bits, the width FormatIndex takes.
    if (index - count > max_gap || index >= 0xFFFFFFFFu)
        return codes::invalid_argument;
    try {
        for (std::uint64_t i = count; i <= index; ++i)
            slot = Append();
    } catch (const std::bad_alloc&) {
        return codes::out_of_memory;
    }
    return codes::no_error;
}

ResultCode ArrayNode::FindChild(std::string_view name, Node**& slot) {
    slot = nullptr;
    std::list<Node*>::iterator it;
    if (const ResultCode code = FindElement(m_elements, name, it); Failed(code))
        return code;
    slot = &*it;
    return codes::no_error;
}

ResultCode ArrayNode::RemoveChild(std::string_view name) {
    std::list<Node*>::iterator it;
    if (const ResultCode code = FindElement(m_elements, name, it); Failed(code))
        return code;
    // The list holds plain pointers, so erasing the element would not free the node. Elements
    // behind it move down by one index.
    delete *it;
    m_elements.erase(it);
    return codes::no_error;
}

ResultCode ArrayNode::CountChildren(ChildKind kind, std::uint32_t& count) {
    count = CountOfKind(m_elements, kind, [](Node* child) { return child; });
    return codes::no_error;
}

// n counts children of the requested kind, while the name gives the position among all elements.
// If elements 0 and 2 are of the kind and 1 is not, n = 1 yields "0002". The returned name points
// into name_text and lasts as long as that text is left unchanged.
ResultCode ArrayNode::NthChild(std::uint32_t n, ChildKind kind, string_t& name_text, std::string_view* name,
                               Node*** slot) {
    if (const ResultCode code = ClearNth(name, slot); Failed(code))
        return code;
    std::uint32_t position = 0;
    std::uint32_t seen = 0;
    for (Node*& child : m_elements) {
        // seen advances just for children of the kind, because the right side of && is skipped for
        // the others.
        if (OfKind(child, kind) && seen++ == n) {
            FormatIndex(position, name_text);
            *name = std::string_view(name_text.data(), name_text.size());
            *slot = &child;
            return codes::no_error;
        }
        ++position;
    }
    return codes::not_found;
}

// --- object ------------------------------------------------------------------------------------

ObjectNode::~ObjectNode() {
    for (Member& member : m_members)
        delete member.child;
}

Node** ObjectNode::Append(string_t name) {
    m_members.push_back(Member{std::move(name), nullptr});
    return &m_members.back().child;
}

// Names are not checked for duplicates, so a repeated name adds a further member. FindChild and
// RemoveChild then act on the first one.
ResultCode ObjectNode::AddChild(std::string_view name, Node**& slot) {
    try {
        slot = Append(string_t(name.data(), static_cast<string_t::size_type>(name.size()), nullptr));
    } catch (const std::bad_alloc&) {
        return codes::out_of_memory;
    } catch (const std::length_error&) {
        return codes::out_of_memory;
    }
    return codes::no_error;
}

ResultCode ObjectNode::FindChild(std::string_view name, Node**& slot) {
    slot = nullptr;
    for (Member& member : m_members) {
        if (std::string_view(member.name.data(), member.name.size()) == name) {
            slot = &member.child;
            return codes::no_error;
        }
    }
    return codes::not_found;
}

ResultCode ObjectNode::RemoveChild(std::string_view name) {
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (std::string_view(it->name.data(), it->name.size()) == name) {
            delete it->child;
            m_members.erase(it);
            return codes::no_error;
        }
    }
    return codes::not_found;
}

ResultCode ObjectNode::CountChildren(ChildKind kind, std::uint32_t& count) {
    count = CountOfKind(m_members, kind, [](const Member& member) { return member.child; });
    return codes::no_error;
}

// The returned name views the member's own string, so the text buffer stays unused and the view
// ends with the member.
ResultCode ObjectNode::NthChild(std::uint32_t n, ChildKind kind, string_t&, std::string_view* name,
                                Node*** slot) {
    if (const ResultCode code = ClearNth(name, slot); Failed(code))
        return code;
    std::uint32_t seen = 0;
    for (Member& member : m_members) {
        if (OfKind(member.child, kind) && seen++ == n) {
            *name = std::string_view(member.name.data(), member.name.size());
            *slot = &member.child;
            return codes::no_error;
        }
    }
    return codes::not_found;
}

} // namespace oru::json
