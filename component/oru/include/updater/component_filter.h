// updater::ComponentFilter: one stage of the universal update task, and the three kinds of value a
// filter carries.
//
// The value is a typed record (oru::anyptr_t) whose kind its struct id tells: a target filter
// (0x2755e187), a standard filter (0x804ee3bc) or a retranslation filter (0xf67487dd). The bridge
// copies values into filters through the descriptions of these ids, which the update engine's module
// registers in the structure registry; nobody else registers them.
//
// A filter owns its value: copying a filter copies the value through its description into a block of
// the same allocator (std::bad_alloc when that fails), and destroying a filter destroys the value.
#pragma once

#include "rtl/anyptr.h"
#include "rtl/string.h"
#include "rtl/vector.h"
#include "rtl/vector_equal.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace updater {

constexpr std::uint32_t target_filter_value_struct_id = 0x2755e187;
constexpr std::uint32_t standard_filter_value_struct_id = 0x804ee3bc;
constexpr std::uint32_t retranslation_filter_value_struct_id = 0xf67487dd;

// The filter value of a target stage (request kind 2).
struct TargetFilterValue {
    oru::wstring_t text;           // "App=...:Lang=...:Target=N"
    std::uint8_t switches[4] = {}; // 0, 1, 1, 1
    std::uint32_t target_kind = 0; // 1

    friend bool operator==(const TargetFilterValue& a, const TargetFilterValue& b) {
        return a.text == b.text && std::memcmp(a.switches, b.switches, sizeof a.switches) == 0 &&
               a.target_kind == b.target_kind;
    }
};

// The filter value of a standard stage (request kind 0): the product's own components.
struct StandardFilterValue {
    oru::wstring_t text;                        // AppText, then ":" and "ComponentID=..." when given
    std::uint8_t switches[4] = {};              // 0, 1, 1, 1
    std::uint8_t own_components = 0;            // 1
    oru::types::vector_t<oru::wstring_t> items; // empty
    std::uint8_t retranslate = 0;               // 0

    friend bool operator==(const StandardFilterValue& a, const StandardFilterValue& b) {
        return a.text == b.text && std::memcmp(a.switches, b.switches, sizeof a.switches) == 0 &&
               a.own_components == b.own_components && oru::types::Equal(a.items, b.items) &&
               a.retranslate == b.retranslate;
    }
};

// The filter value of a retranslation stage (request kind 1): an index tree mirrored into a folder.
struct RetranslationFilterValue {
    oru::wstring_t text;                        // "ComponentID=...[:filters]:Lang=..."
    std::uint8_t switches[4] = {};              // 0, 1, 1, DownloadPatches
    std::uint8_t own_components = 0;            // 0
    oru::types::vector_t<oru::wstring_t> items; // empty
    std::uint8_t retranslate = 0;               // 1
    oru::wstring_t destination;                 // the destination folder
    std::uint8_t retranslate_diffs = 0;         // RetranslateDiffs
    std::uint32_t word1 = 0;                    // 42
    std::uint32_t word2 = 0;                    // 0
    std::uint32_t word3 = 0;                    // 4096

    friend bool operator==(const RetranslationFilterValue& a, const RetranslationFilterValue& b) {
        return a.text == b.text && std::memcmp(a.switches, b.switches, sizeof a.switches) == 0 &&
               a.own_components == b.own_components && oru::types::Equal(a.items, b.items) &&
               a.retranslate == b.retranslate && a.destination == b.destination &&
               a.retranslate_diffs == b.retranslate_diffs && a.word1 == b.word1 && a.word2 == b.word2 &&
               a.word3 == b.word3;
    }
};

// The option value the bridge sets for the index "index/u1901g.xml" and for target stages.
constexpr std::uint32_t filter_option_target = 2;

struct ComponentFilter {
    oru::wstring_t index_path; // the index file, relative to the source
    std::uint32_t option = 0;  // meaningful only when option_set
    bool option_set = false;
    oru::anyptr_t value;     // owned, see above
    std::uint8_t flag_a = 0; // 1; 0 for retranslation stages
    std::uint32_t reserved_word = 0;
    std::uint8_t reserved_byte = 0;

    ComponentFilter() = default;
    ComponentFilter(const ComponentFilter& other)
        : index_path(other.index_path)
        , option(other.option)
        , option_set(other.option_set)
        , value(CopyValue(other.value))
        , flag_a(other.flag_a)
        , reserved_word(other.reserved_word)
        , reserved_byte(other.reserved_byte) {}
    ComponentFilter(ComponentFilter&& other) noexcept
        : index_path(std::move(other.index_path))
        , option(other.option)
        , option_set(other.option_set)
        , flag_a(other.flag_a)
        , reserved_word(other.reserved_word)
        , reserved_byte(other.reserved_byte) {
        value.swap(other.value);
    }
    ComponentFilter& operator=(const ComponentFilter& other) {
        if (this != &other) {
            ComponentFilter copy(other);
            swap(copy);
        }
        return *this;
    }
    ComponentFilter& operator=(ComponentFilter&& other) noexcept {
        if (this != &other) {
            ComponentFilter taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    ~ComponentFilter() { value.Reset(); }

    void swap(ComponentFilter& other) noexcept {
        index_path.swap(other.index_path);
        std::swap(option, other.option);
        std::swap(option_set, other.option_set);
        value.swap(other.value);
        std::swap(flag_a, other.flag_a);
        std::swap(reserved_word, other.reserved_word);
        std::swap(reserved_byte, other.reserved_byte);
    }

    // The struct id of the value's type, 0 for a filter without a value.
    std::uint32_t ValueStructId() const noexcept {
        return value.empty() || !value.meta() ? 0 : value.meta()->struct_id;
    }

    // Equal fields, and values of one type that its description finds equal (or both without value).
    friend bool operator==(const ComponentFilter& a, const ComponentFilter& b) {
        if (!(a.index_path == b.index_path && a.option == b.option && a.option_set == b.option_set &&
              a.flag_a == b.flag_a && a.reserved_word == b.reserved_word &&
              a.reserved_byte == b.reserved_byte))
            return false;
        if (a.value.empty() || b.value.empty())
            return a.value.empty() && b.value.empty();
        return a.value.meta() == b.value.meta() && a.value.meta()->descriptor &&
               a.value.meta()->descriptor->Equal(a.value.get(), b.value.get());
    }

private:
    static oru::anyptr_t CopyValue(const oru::anyptr_t& source) {
        if (source.empty())
            return {};
        return oru::anyptr_t::MakeCopy(source.get(), source.meta(), source.owner());
    }
};

} // namespace updater
