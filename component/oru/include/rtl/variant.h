// oru::types::variant_t: a typed value of the framework's storages: a 32-bit type code and its
// payload (up to 8 bytes, or a framework string or byte vector held in place).
//
// Type codes: 0 empty, 1 null (no value), 2 bool, 3 to 6 signed 8/16/32/64-bit, 7 to 10 unsigned
// 8/16/32/64-bit, 11 double, 12 date-time (a 64-bit file time: 100 ns ticks since 1601), 13 interface
// pointer (one reference held), 14 narrow string, 15 UTF-16 string, 16 byte range over a caller's
// buffer, 17 typed object, 4103 (0x1007) byte vector; 0x4000 + code a value of that type held by
// pointer (borrowed), 0x5007 a pointer to a byte vector.
//
// Decision: type 17 (the serialization layer's typed object) is known by its code, but a variant
// cannot hold one yet: no setter exists until the typed-object holder does.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstdint>

namespace oru::types {

using byte_vector = vector_t<std::uint8_t>;

// Bytes of a caller's buffer: reading into it sets `end` to the decoded length.
struct byte_range {
    std::uint8_t* begin;
    std::uint8_t* end;
};

namespace vt {
constexpr std::uint32_t empty = 0;
constexpr std::uint32_t null = 1;
constexpr std::uint32_t boolean = 2;
constexpr std::uint32_t int8 = 3;
constexpr std::uint32_t int16 = 4;
constexpr std::uint32_t int32 = 5;
constexpr std::uint32_t int64 = 6;
constexpr std::uint32_t uint8 = 7;
constexpr std::uint32_t uint16 = 8;
constexpr std::uint32_t uint32 = 9;
constexpr std::uint32_t uint64 = 10;
constexpr std::uint32_t real = 11;
constexpr std::uint32_t datetime = 12;
constexpr std::uint32_t object = 13;
constexpr std::uint32_t string = 14;
constexpr std::uint32_t wstring = 15;
constexpr std::uint32_t bytes = 16;
constexpr std::uint32_t typed_object = 17;
constexpr std::uint32_t byte_vector = 0x1007;
// Added to a code: the value is held by pointer.
constexpr std::uint32_t by_pointer = 0x4000;
} // namespace vt

class variant_t {
public:
    variant_t() noexcept
        : m_type(vt::empty) {}
    variant_t(const variant_t& other);
    variant_t(variant_t&& other) noexcept;
    variant_t& operator=(const variant_t& other);
    variant_t& operator=(variant_t&& other) noexcept;
    ~variant_t() { clear(); }

    std::uint32_t type() const noexcept { return m_type; }
    bool empty() const noexcept { return m_type == vt::empty; }

    // Releases what the variant owns (strings, byte vector, interface reference) and sets type 0.
    void clear() noexcept;

    void set_null() noexcept;
    void set_bool(bool value) noexcept;
    void set_int8(std::int8_t value) noexcept;
    void set_int16(std::int16_t value) noexcept;
    void set_int32(std::int32_t value) noexcept;
    void set_int64(std::int64_t value) noexcept;
    void set_uint8(std::uint8_t value) noexcept;
    void set_uint16(std::uint16_t value) noexcept;
    void set_uint32(std::uint32_t value) noexcept;
    void set_uint64(std::uint64_t value) noexcept;
    void set_double(double value) noexcept;
    void set_datetime(std::uint64_t file_time) noexcept;
    // Holds the object with one reference of its own (null allowed).
    void set_object(IObject* object) noexcept;
    void set_string(string_t value) noexcept;
    void set_wstring(wstring_t value) noexcept;
    void set_bytes(std::uint8_t* begin, std::uint8_t* end) noexcept;
    void set_byte_vector(byte_vector value) noexcept;
    // Type vt::by_pointer + `type`, pointing to a value of that type that the caller keeps alive.
    void set_pointer(std::uint32_t type, void* target) noexcept;
    // The zero value of a type that holds a value in place (2 to 12, 14, 15, 4103); any other code
    // only becomes the type, with a zero payload.
    void reset(std::uint32_t type) noexcept;

    // The payload; the caller checks type() first.
    bool& as_bool() noexcept { return m_value.b; }
    std::int8_t& as_int8() noexcept { return m_value.i8; }
    std::int16_t& as_int16() noexcept { return m_value.i16; }
    std::int32_t& as_int32() noexcept { return m_value.i32; }
    std::int64_t& as_int64() noexcept { return m_value.i64; }
    std::uint8_t& as_uint8() noexcept { return m_value.u8; }
    std::uint16_t& as_uint16() noexcept { return m_value.u16; }
    std::uint32_t& as_uint32() noexcept { return m_value.u32; }
    std::uint64_t& as_uint64() noexcept { return m_value.u64; }
    double& as_double() noexcept { return m_value.d; }
    std::uint64_t& as_datetime() noexcept { return m_value.u64; }
    IObject* as_object() const noexcept { return m_value.object; }
    string_t& as_string() noexcept { return m_value.str; }
    wstring_t& as_wstring() noexcept { return m_value.wstr; }
    byte_range& as_bytes() noexcept { return m_value.range; }
    byte_vector& as_byte_vector() noexcept { return m_value.vec; }
    void* as_pointer() const noexcept { return m_value.ptr; }

    // Conversions of a read value. to_uint32: types 2 and 7 as a byte, 3 and 4 sign-extended, 8, and
    // the low 32 bits of 5, 6, 9 and 10; 11 through a 64-bit integer; the pointer forms of these
    // alike. to_int32: the same, but a double converts straight to 32 bits (truncated). A double
    // outside the integer's range gives the processor's "integer indefinite" (the lowest value).
    // Types 0, 1, 12 to 17, 4103, 0x4000, 0x4001, 0x400C to 0x4011 and 0x5007 throw std::bad_cast;
    // other codes leave `out` unchanged.
    void to_uint32(std::uint32_t& out) const;
    void to_int32(std::int32_t& out) const;
    // Types 15 and 0x400F copy the UTF-16 string; the other types above throw std::bad_cast.
    void to_string(wstring_t& out) const;

private:
    union Payload {
        Payload() noexcept
            : u64(0) {}
        ~Payload() {}

        bool b;
        std::int8_t i8;
        std::int16_t i16;
        std::int32_t i32;
        std::int64_t i64;
        std::uint8_t u8;
        std::uint16_t u16;
        std::uint32_t u32;
        std::uint64_t u64;
        double d;
        IObject* object;
        void* ptr;
        byte_range range;
        string_t str;
        wstring_t wstr;
        byte_vector vec;
    };

    template <class Result, class FromDouble>
    void to_number(Result& out, FromDouble from_double) const;
    void copy_from(const variant_t& other);
    void move_from(variant_t& other) noexcept;

    std::uint32_t m_type;
    Payload m_value;
};

} // namespace oru::types
