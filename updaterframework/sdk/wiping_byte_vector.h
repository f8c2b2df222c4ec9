// crypto_utils::wiping_byte_vector_t: a framework byte vector for secrets.
//
// Before any block it held goes back to its allocator (or the process heap) - at destruction, when it
// grows into a larger block, and when it takes over or is given new contents - every byte of that
// block's capacity is overwritten with zeros, so no copy of a secret is left in freed memory. Growth
// takes the larger of twice the size and the size needed, at least 4 bytes; a size beyond the
// framework vector's largest throws std::length_error "vector::append".
#pragma once

#include "rtl/vector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string.h>
#include <utility>

namespace crypto_utils {

// Overwrites `size` bytes with zeros in a way the compiler does not drop.
inline void SecureZero(void* block, std::size_t size) noexcept {
    if (block && size)
        ::explicit_bzero(block, size);
}

class wiping_byte_vector_t {
public:
    using bytes_t = oru::types::vector_t<std::uint8_t>;

    wiping_byte_vector_t() noexcept = default;
    // A copy of [first, last).
    wiping_byte_vector_t(const std::uint8_t* first, const std::uint8_t* last) { assign(first, last); }
    wiping_byte_vector_t(const wiping_byte_vector_t&) = delete;
    wiping_byte_vector_t& operator=(const wiping_byte_vector_t&) = delete;
    ~wiping_byte_vector_t() { wipe(m_bytes); }

    // Replaces the contents by a copy of [first, last); the old block is wiped before it is freed.
    void assign(const std::uint8_t* first, const std::uint8_t* last) {
        bytes_t copy(m_bytes.allocator());
        copy.assign(first, last);
        replace(copy);
    }

    // Takes over the block of `bytes` (left empty); the old block is wiped before it is freed.
    void take(bytes_t&& bytes) noexcept {
        bytes_t taken(std::move(bytes));
        replace(taken);
    }

    // Resizes to n bytes, new ones zero; a larger block is filled before the old one is wiped and freed.
    void resize(std::size_t n) {
        if (n > m_bytes.capacity()) {
            if (n > bytes_t::max_count)
                throw std::length_error("vector::append");
            const std::size_t wanted = std::max<std::size_t>(std::size_t{m_bytes.size()} * 2, n);
            const std::size_t capacity =
                std::max<std::size_t>(std::min<std::size_t>(wanted, bytes_t::max_count), 4);
            bytes_t larger(oru::reserve_tag, capacity, m_bytes.allocator());
            ignore(larger.resize(m_bytes.size())); // within the new capacity: cannot fail
            std::copy(m_bytes.begin(), m_bytes.end(), larger.begin());
            replace(larger);
        }
        const std::size_t old = m_bytes.size();
        if (n < old)
            SecureZero(m_bytes.data() + n, old - n);
        ignore(m_bytes.resize(n)); // within the capacity: no block moves, nothing fails
    }

    // Hands the block out as a plain vector (this one is left empty): for returning bytes through an
    // interface that gives plain vectors, whose receiver takes over the care of wiping them.
    bytes_t release() noexcept {
        bytes_t out(m_bytes.allocator());
        out.swap(m_bytes);
        return out;
    }

    // Exchanges the contents (both blocks stay in wiping vectors).
    void swap(wiping_byte_vector_t& other) noexcept { m_bytes.swap(other.m_bytes); }

    // Wipes and frees the block.
    void clear() noexcept {
        bytes_t none(m_bytes.allocator());
        replace(none);
    }

    const bytes_t& bytes() const noexcept { return m_bytes; }
    std::uint8_t* data() noexcept { return m_bytes.data(); }
    const std::uint8_t* data() const noexcept { return m_bytes.data(); }
    const std::uint8_t* begin() const noexcept { return m_bytes.begin(); }
    const std::uint8_t* end() const noexcept { return m_bytes.end(); }
    std::size_t size() const noexcept { return m_bytes.size(); }
    std::size_t capacity() const noexcept { return m_bytes.capacity(); }
    bool empty() const noexcept { return m_bytes.empty(); }

private:
    static void ignore(oru::ResultCode) noexcept {}
    static void wipe(bytes_t& bytes) noexcept { SecureZero(bytes.data(), bytes.capacity()); }

    // Swaps `other` in and wipes the block that `other` then holds; `other` frees it when it goes.
    void replace(bytes_t& other) noexcept {
        m_bytes.swap(other);
        wipe(other);
    }

    bytes_t m_bytes;
};

} // namespace crypto_utils
