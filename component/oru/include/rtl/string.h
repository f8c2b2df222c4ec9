// oru::basic_string_t: the framework string over UTF-16 units (char16_t, "wide") or bytes (char,
// "narrow": multibyte or UTF-8 text, or raw bytes).
//
// A string holds a counted reference to the oru::IAllocator that owns its memory (null: the process
// heap), so that a string built in one component module can be grown, copied and freed in another.
// Texts of up to 7 wide or 15 narrow units live in the object's own 16-byte buffer and never allocate.
// The unit behind the text is always NUL. Growth at least doubles the capacity.
//
// Failures: std::length_error (texts as below) for over-long strings, std::bad_alloc for a failed
// allocation; the string is unchanged after either.
#pragma once

#include "rtl/memory.h"
#include "rtl/result_code.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace oru {

template <class CharT>
class basic_string_t {
    static_assert(std::is_same_v<CharT, char16_t> || std::is_same_v<CharT, char>,
                  "framework strings hold char16_t or char units");

public:
    using value_type = CharT;
    using size_type = std::uint32_t;
    using iterator = CharT*;
    using const_iterator = const CharT*;

    // Units that fit in the object itself, without the terminator: 7 wide, 15 narrow.
    static constexpr size_type in_place_capacity = 16 / sizeof(CharT) - 1;

    // Empty, on the process heap.
    basic_string_t() noexcept
        : m_data(m_buffer)
        , m_size(0)
        , m_capacity(in_place_capacity)
        , m_allocator(nullptr) {
        m_buffer[0] = 0;
    }

    // Empty, bound to `allocator` (one reference taken).
    explicit basic_string_t(IAllocator* allocator) noexcept
        : basic_string_t() {
        m_allocator = detail::RetainAllocator(allocator);
    }

    // Empty with room for `n` units: a block is allocated at once when n exceeds the in-place room.
    basic_string_t(reserve_t, size_type n, IAllocator* allocator = nullptr)
        : basic_string_t(allocator) {
        if (n > in_place_capacity)
            take_exact_block(n);
    }

    // A NUL-terminated text (null: empty).
    basic_string_t(const CharT* text, IAllocator* allocator = nullptr)
        : basic_string_t(allocator) {
        if (text)
            init(text, length_of_checked(text));
    }

    // `n` units from `units`.
    basic_string_t(const CharT* units, size_type n, IAllocator* allocator)
        : basic_string_t(allocator) {
        init(units, n);
    }

    // A copy on the source's allocator.
    basic_string_t(const basic_string_t& other)
        : basic_string_t(other.m_allocator) {
        init(other.m_data, other.m_size);
    }

    // Takes over a heap block (or copies in-place text) and an added reference to the source's
    // allocator; the source is left empty in place, still holding its allocator.
    basic_string_t(basic_string_t&& other) noexcept
        : basic_string_t(other.m_allocator) {
        if (other.in_place()) {
            std::memcpy(m_buffer, other.m_buffer, (other.m_size + 1) * sizeof(CharT));
            m_size = other.m_size;
            other.m_size = 0;
            other.m_buffer[0] = 0;
        } else {
            m_data = other.m_data;
            m_size = other.m_size;
            m_capacity = other.m_capacity;
            other.m_data = other.m_buffer;
            other.m_size = 0;
            other.m_capacity = in_place_capacity;
            other.m_buffer[0] = 0;
        }
    }

    ~basic_string_t() {
        if (m_capacity != 0 && !in_place())
            detail::FreeBlock(m_allocator, m_data);
        detail::ReleaseAllocator(m_allocator);
    }

    // Each byte of [first, last) widened to one unit (no decoding).
    static basic_string_t from_bytes(const char* first, const char* last, IAllocator* allocator = nullptr) {
        basic_string_t result(allocator);
        const auto n = checked_length(static_cast<std::size_t>(last - first));
        if (n > in_place_capacity)
            result.take_exact_block(n);
        for (size_type i = 0; i < n; ++i)
            result.m_data[i] = static_cast<CharT>(static_cast<unsigned char>(first[i]));
        result.m_size = n;
        result.m_data[n] = 0;
        return result;
    }

    // The bytes of two ranges one after the other (the room for both reserved once).
    static basic_string_t concat_bytes(const char* a, size_type a_length, const char* b, size_type b_length,
                                       IAllocator* allocator = nullptr) {
        static_assert(std::is_same_v<CharT, char>, "byte ranges concatenate into narrow strings");
        basic_string_t result(allocator);
        const std::uint64_t total = std::uint64_t{a_length} + b_length;
        if (total > in_place_capacity)
            result.reserve_extra(nullptr, checked_length(total));
        result.append(a, a_length);
        result.append(b, b_length);
        return result;
    }

    // A new string holding `a` then `b`, on a's allocator.
    static basic_string_t concat(const basic_string_t& a, const basic_string_t& b) {
        basic_string_t result(reserve_tag, checked_length(std::uint64_t{a.m_size} + b.m_size), a.m_allocator);
        result.append(a.m_data, a.m_size);
        result.append(b.m_data, b.m_size);
        return result;
    }

    basic_string_t& operator=(const basic_string_t& other) {
        assign(other);
        return *this;
    }
    basic_string_t& operator=(basic_string_t&& other) noexcept {
        basic_string_t taken(std::move(other));
        swap(taken);
        return *this;
    }

    // Makes room for n more units: nothing when the spare room holds them; else the capacity becomes
    // the larger of twice the capacity and size + n. The old block goes to `deferred` when given (for
    // an operation that still reads from it), else it is freed. The terminator is left to the caller.
    void reserve_extra(detail::DeferredFree* deferred, size_type n) {
        if (m_capacity - m_size >= n)
            return;
        if (n >= growth_limit - m_size)
            throw std::length_error("oru::basic_string_t::reserve_extra()");
        const size_type capacity = grown_capacity(std::uint64_t{m_size} + n);
        auto* block = allocate_units(capacity);
        std::memcpy(block, m_data, m_size * sizeof(CharT));
        replace_block(deferred, block, capacity);
    }

    // Prepares replacing `replaced` units at `position` by `replaced` + `extra` units: the tail behind
    // them moves `extra` units to the right and the size grows by `extra`; the units from the position
    // on are left for the caller to overwrite. A range outside the text throws std::out_of_range.
    void resize_extra_at(detail::DeferredFree* deferred, size_type extra, size_type position,
                         size_type replaced) {
        if (position > m_size || replaced > m_size - position)
            throw std::out_of_range("oru::basic_string_t::resize_extra_at");
        const size_type tail = m_size - position - replaced;
        if (m_capacity - m_size >= extra) {
            CharT* at = m_data + position + replaced;
            std::memmove(at + extra, at, tail * sizeof(CharT));
        } else {
            if (extra >= 0x7FFFFFFFu - m_size)
                throw std::length_error("oru::basic_string_t::resize_extra_at");
            const size_type capacity = grown_capacity(std::uint64_t{m_size} + extra);
            auto* block = allocate_units(capacity);
            std::memcpy(block, m_data, position * sizeof(CharT));
            std::memcpy(block + position + replaced + extra, m_data + position + replaced,
                        tail * sizeof(CharT));
            replace_block(deferred, block, capacity);
        }
        m_size += extra;
        m_data[m_size] = 0;
    }

    // Appends n units; the units may lie inside this string.
    basic_string_t& append(const CharT* units, size_type n) {
        if (n == 0)
            return *this;
        detail::DeferredFree old(m_allocator);
        reserve_extra(&old, n);
        std::memmove(m_data + m_size, units, n * sizeof(CharT));
        m_size += n;
        m_data[m_size] = 0;
        return *this; // `old` frees the previous block only now
    }
    basic_string_t& append(const CharT* text) { return text ? append(text, length_of_checked(text)) : *this; }
    basic_string_t& append(CharT unit) { return append(&unit, 1); }
    basic_string_t& append(const basic_string_t& other) { return append(other.m_data, other.m_size); }
    basic_string_t& append_range(const CharT* first, const CharT* last) {
        return append(first, checked_length(static_cast<std::size_t>(last - first)));
    }

    // Inserts n units at the position (std::out_of_range past the end); units that lie inside this
    // string are copied first.
    basic_string_t& insert(size_type position, const CharT* units, size_type n) {
        if (position > m_size)
            throw std::out_of_range("oru::basic_string_t::insert");
        if (n == 0)
            return *this;
        if (!points_into(units)) {
            resize_extra_at(nullptr, n, position, 0);
            std::memcpy(m_data + position, units, n * sizeof(CharT));
        } else {
            const basic_string_t copy(units, n, m_allocator);
            resize_extra_at(nullptr, n, position, 0);
            std::memcpy(m_data + position, copy.m_data, n * sizeof(CharT));
        }
        return *this;
    }

    // Puts a NUL-terminated text in front.
    basic_string_t& prepend(const CharT* text) {
        if (!text)
            return *this;
        const std::size_t n = length_of(text);
        if (m_size + std::uint64_t{n} >= 0x7FFFFFFFu)
            throw std::length_error("oru::basic_string_t::insert");
        return insert(0, text, static_cast<size_type>(n));
    }

    // A longer size fills the new units with `fill`, a shorter one cuts.
    void resize(size_type n, CharT fill = 0) {
        if (n > m_size) {
            reserve_extra(nullptr, n - m_size);
            std::fill(m_data + m_size, m_data + n, fill);
        }
        m_size = n;
        m_data[m_size] = 0;
    }

    // resize that answers a result code: 0, 0x80000041 for a failed allocation, 0x8000004B for any
    // other failure.
    ResultCode resize_nothrow(size_type n, CharT fill = 0) noexcept {
        try {
            resize(n, fill);
            return codes::no_error;
        } catch (const std::bad_alloc&) {
            return codes::out_of_memory;
        } catch (...) {
            return codes::unspecified_error;
        }
    }

    void clear() noexcept {
        m_size = 0;
        m_data[0] = 0;
    }

    // Copy assignment. On the same allocator the target keeps its block when it is large enough;
    // otherwise the target takes a copy on the source's allocator.
    void assign(const basic_string_t& other) {
        if (this == &other)
            return;
        if (m_allocator != other.m_allocator) {
            basic_string_t copy(other);
            swap(copy);
            return;
        }
        if (other.m_size > m_size)
            resize_extra_at(nullptr, other.m_size - m_size, m_size, 0);
        std::memcpy(m_data, other.m_data, other.m_size * sizeof(CharT));
        m_size = other.m_size;
        m_data[m_size] = 0;
    }

    // Exchanges allocators, capacities, sizes and texts; in-place text stays in place.
    void swap(basic_string_t& other) noexcept {
        const bool mine_in_place = in_place();
        const bool theirs_in_place = other.in_place();
        std::swap(m_allocator, other.m_allocator);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        CharT* const mine = m_data;
        CharT* const theirs = other.m_data;
        if (mine_in_place || theirs_in_place) {
            for (size_type i = 0; i <= in_place_capacity; ++i)
                std::swap(m_buffer[i], other.m_buffer[i]);
        }
        m_data = theirs_in_place ? m_buffer : theirs;
        other.m_data = mine_in_place ? other.m_buffer : mine;
    }

    // -1, 0 or 1 by the first differing unit (compared as unsigned numbers), then by length.
    int compare(const basic_string_t& other) const noexcept {
        using U = std::make_unsigned_t<CharT>;
        const size_type n = std::min(m_size, other.m_size);
        for (size_type i = 0; i < n; ++i) {
            const auto a = static_cast<U>(m_data[i]);
            const auto b = static_cast<U>(other.m_data[i]);
            if (a != b)
                return a < b ? -1 : 1;
        }
        return m_size == other.m_size ? 0 : (m_size < other.m_size ? -1 : 1);
    }

    bool empty() const noexcept { return m_size == 0; }
    size_type size() const noexcept { return m_size; }
    size_type length() const noexcept { return m_size; }
    size_type capacity() const noexcept { return m_capacity; }
    IAllocator* allocator() const noexcept { return m_allocator; }
    const CharT* data() const noexcept { return m_data; }
    CharT* data() noexcept { return m_data; }
    const CharT* c_str() const noexcept { return m_data; }
    iterator begin() noexcept { return m_data; }
    iterator end() noexcept { return m_data + m_size; }
    const_iterator begin() const noexcept { return m_data; }
    const_iterator end() const noexcept { return m_data + m_size; }
    CharT& operator[](size_type i) noexcept { return m_data[i]; }
    const CharT& operator[](size_type i) const noexcept { return m_data[i]; }

    // The text is held in the object's own buffer.
    bool in_place() const noexcept { return m_data == m_buffer; }

    friend bool operator==(const basic_string_t& a, const basic_string_t& b) noexcept {
        return a.compare(b) == 0;
    }
    friend bool operator!=(const basic_string_t& a, const basic_string_t& b) noexcept {
        return a.compare(b) != 0;
    }
    friend bool operator<(const basic_string_t& a, const basic_string_t& b) noexcept {
        return a.compare(b) < 0;
    }

private:
    // reserve_extra fails when n reaches this limit minus the size.
    static constexpr size_type growth_limit = sizeof(CharT) == 2 ? 0x7FFFFFFFu : 0xFFFFFFFEu;
    static constexpr size_type max_capacity = growth_limit - 1;

    static std::size_t length_of(const CharT* text) noexcept { return std::char_traits<CharT>::length(text); }
    static size_type length_of_checked(const CharT* text) { return checked_length(length_of(text)); }
    static size_type checked_length(std::uint64_t n) {
        if (n > max_capacity)
            throw std::length_error("oru::basic_string_t constructor");
        return static_cast<size_type>(n);
    }

    bool points_into(const CharT* units) const noexcept {
        const std::less<const CharT*> before;
        return !before(units, m_data) && before(units, m_data + m_size + 1);
    }

    // The larger of twice the capacity and `needed`, kept within the largest capacity.
    size_type grown_capacity(std::uint64_t needed) const noexcept {
        const std::uint64_t doubled = std::uint64_t{m_capacity} * 2;
        return static_cast<size_type>(std::min<std::uint64_t>(std::max(doubled, needed), max_capacity));
    }

    CharT* allocate_units(size_type capacity) {
        return static_cast<CharT*>(
            detail::AllocateBlock(m_allocator, (std::size_t{capacity} + 1) * sizeof(CharT)));
    }

    void replace_block(detail::DeferredFree* deferred, CharT* block, size_type capacity) noexcept {
        if (!in_place()) {
            if (deferred) {
                detail::FreeBlock(m_allocator, deferred->block);
                deferred->block = m_data;
                deferred->units = std::size_t{m_capacity} + 1;
            } else {
                detail::FreeBlock(m_allocator, m_data);
            }
        }
        m_data = block;
        m_capacity = capacity;
    }

    // An empty in-place string takes a block of exactly n units.
    void take_exact_block(size_type n) {
        m_data = allocate_units(checked_length(n));
        m_capacity = n;
        m_data[0] = 0;
    }

    void init(const CharT* units, size_type n) {
        if (n > in_place_capacity)
            take_exact_block(n);
        if (n != 0)
            std::memcpy(m_data, units, n * sizeof(CharT));
        m_size = n;
        m_data[n] = 0;
    }

    CharT* m_data;
    size_type m_size;
    size_type m_capacity;
    IAllocator* m_allocator;
    CharT m_buffer[16 / sizeof(CharT)];
};

// The wide (UTF-16) and narrow framework strings.
using wstring_t = basic_string_t<char16_t>;
using string_t = basic_string_t<char>;

} // namespace oru
