/*
 * Holds one value of a run-time type: the code in m_type says which payload in m_value is live.
 * Strings, byte vectors and objects are owned, while byte ranges and by_pointer targets are only
 * referred to and must outlive their use. Each setter clears the old payload before storing the
 * new one and its code; copying and moving build on copy_from and move_from, which expect a target
 * with nothing left to destroy. The conversions read a plain or pointed-to value and throw
 * std::bad_cast for the types they refuse.
 */
#include "rtl/variant.h"

#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>
#include <utility>

namespace oru::types {

namespace {

// Codes whose integer conversions throw std::bad_cast.
bool RefusesNumber(std::uint32_t type) {
    if (type == vt::empty || type == vt::null || type == vt::byte_vector)
        return true;
    if (type >= vt::datetime && type <= vt::typed_object)
        return true;
    // Pointer codes are a plain code plus by_pointer, so the same refusals repeat with that
    // offset; by_pointer with nothing added is refused too.
    if (type == vt::by_pointer || type == vt::by_pointer + vt::null ||
        type == vt::by_pointer + vt::byte_vector)
        return true;
    return type >= vt::by_pointer + vt::datetime && type <= vt::by_pointer + vt::typed_object;
}

// The result of the processor's truncating conversion (cvttsd2si): out-of-range values and NaN give
// the lowest value of the target.
template <class Int>
Int TruncateLikeProcessor(double value) {
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    // For int32 the open bounds are -2147483649 and 2147483648, so -2147483648.5 still truncates
    // normally. For int64 the subtracted 1.0 is lost to rounding, and the lowest value itself
    // takes the early return with the same result.
    if (!(value > low - 1.0 && value < -low)) // NaN fails both tests
        return std::numeric_limits<Int>::min();
    return static_cast<Int>(value);
}

// Reads the integer (or double) payload at `p` of scalar type `type` (2 to 11); false when the type is
// not one of them.
template <class Result, class FromDouble>
bool NumberAt(std::uint32_t type, const void* p, Result& out, FromDouble from_double) {
    switch (type) {
    case vt::boolean:
        out = static_cast<Result>(static_cast<std::uint8_t>(*static_cast<const bool*>(p)));
        return true;
    case vt::uint8:
        out = static_cast<Result>(*static_cast<const std::uint8_t*>(p));
        return true;
    case vt::int8:
        // Going through int32 extends the sign, so -1 becomes 0xFFFFFFFF for an unsigned result.
        out = static_cast<Result>(static_cast<std::int32_t>(*static_cast<const std::int8_t*>(p)));
        return true;
    case vt::int16:
        out = static_cast<Result>(static_cast<std::int32_t>(*static_cast<const std::int16_t*>(p)));
        return true;
    case vt::uint16:
        out = static_cast<Result>(*static_cast<const std::uint16_t*>(p));
        return true;
    case vt::int32:
    case vt::uint32:
        out = static_cast<Result>(*static_cast<const std::uint32_t*>(p));
        return true;
    case vt::int64:
    case vt::uint64:
        // Only the low 32 bits survive: 0x100000005 gives 5.
        out = static_cast<Result>(static_cast<std::uint32_t>(*static_cast<const std::uint64_t*>(p)));
        return true;
    case vt::real:
        out = from_double(*static_cast<const double*>(p));
        return true;
    default:
        return false;
    }
}

// Copies a plain payload (every scalar fits in the bytes of a byte range).
template <class Payload>
void CopyScalar(Payload& to, const Payload& from) noexcept {
    std::memcpy(static_cast<void*>(&to), static_cast<const void*>(&from), sizeof(byte_range));
}

} // namespace

variant_t::variant_t(const variant_t& other)
    : m_type(vt::empty) {
    copy_from(other);
}

variant_t::variant_t(variant_t&& other) noexcept
    : m_type(vt::empty) {
    move_from(other);
}

variant_t& variant_t::operator=(const variant_t& other) {
    if (this != &other) {
        // Copying may throw, so it happens in a temporary before clear; a failure leaves the
        // current value intact.
        variant_t copy(other);
        clear();
        move_from(copy);
    }
    return *this;
}

variant_t& variant_t::operator=(variant_t&& other) noexcept {
    if (this != &other) {
        clear();
        move_from(other);
    }
    return *this;
}

// The target must hold nothing that needs destroying, since payloads are constructed in place over
// it; m_type is set last, so a throwing copy leaves the type unchanged.
void variant_t::copy_from(const variant_t& other) {
    switch (other.m_type) {
    case vt::string:
        ::new (&m_value.str) string_t(other.m_value.str);
        break;
    case vt::wstring:
        ::new (&m_value.wstr) wstring_t(other.m_value.wstr);
        break;
    case vt::byte_vector:
        ::new (&m_value.vec) byte_vector(other.m_value.vec);
        break;
    case vt::object:
        m_value.object = other.m_value.object;
        if (m_value.object)
            m_value.object->AddRef();
        break;
    default:
        // A byte range copies only its two pointers, so both variants then refer to the same
        // bytes.
        CopyScalar(m_value, other.m_value);
        break;
    }
    m_type = other.m_type;
}

void variant_t::move_from(variant_t& other) noexcept {
    switch (other.m_type) {
    case vt::string:
        ::new (&m_value.str) string_t(std::move(other.m_value.str));
        break;
    case vt::wstring:
        ::new (&m_value.wstr) wstring_t(std::move(other.m_value.wstr));
        break;
    case vt::byte_vector:
        ::new (&m_value.vec) byte_vector(std::move(other.m_value.vec));
        break;
    default:
        CopyScalar(m_value, other.m_value);
        if (other.m_type == vt::object)
            other.m_value.object = nullptr; // the reference moves with the pointer
        break;
    }
    m_type = other.m_type;
    // Destroys the moved-from string or vector, which still exists after the move, and leaves the
    // source empty.
    other.clear();
}

void variant_t::clear() noexcept {
    switch (m_type) {
    case vt::string:
        m_value.str.~string_t();
        break;
    case vt::wstring:
        m_value.wstr.~wstring_t();
        break;
    case vt::byte_vector:
        m_value.vec.~byte_vector();
        break;
    case vt::object:
        if (m_value.object)
            m_value.object->Release();
        break;
    default:
        break;
    }
    m_type = vt::empty;
    // Zeroes the payload bytes; reset relies on this for the types it does not construct.
    m_value.range = {nullptr, nullptr};
}

void variant_t::set_null() noexcept {
    clear();
    m_type = vt::null;
}

// The scalar setters differ only in field and code; set_datetime shares the u64 field with
// set_uint64, so just the code tells them apart.
#define ORU_VARIANT_SETTER(name, field, code, type_)                                                         \
    void variant_t::name(type_ value) noexcept {                                                             \
        clear();                                                                                             \
        m_value.field = value;                                                                               \
        m_type = code;                                                                                       \
    }
ORU_VARIANT_SETTER(set_bool, b, vt::boolean, bool)
ORU_VARIANT_SETTER(set_int8, i8, vt::int8, std::int8_t)
ORU_VARIANT_SETTER(set_int16, i16, vt::int16, std::int16_t)
ORU_VARIANT_SETTER(set_int32, i32, vt::int32, std::int32_t)
ORU_VARIANT_SETTER(set_int64, i64, vt::int64, std::int64_t)
ORU_VARIANT_SETTER(set_uint8, u8, vt::uint8, std::uint8_t)
ORU_VARIANT_SETTER(set_uint16, u16, vt::uint16, std::uint16_t)
ORU_VARIANT_SETTER(set_uint32, u32, vt::uint32, std::uint32_t)
ORU_VARIANT_SETTER(set_uint64, u64, vt::uint64, std::uint64_t)
ORU_VARIANT_SETTER(set_double, d, vt::real, double)
ORU_VARIANT_SETTER(set_datetime, u64, vt::datetime, std::uint64_t)
#undef ORU_VARIANT_SETTER

void variant_t::set_object(IObject* object) noexcept {
    // The new reference is taken before clear, because clear may drop the last reference to the
    // same object.
    if (object)
        object->AddRef();
    clear();
    m_value.object = object;
    m_type = vt::object;
}

// The argument is taken by value, so a copy that throws does so in the caller, before this
// noexcept body, and a copy of the variant's own string survives clear.
void variant_t::set_string(string_t value) noexcept {
    clear();
    ::new (&m_value.str) string_t(std::move(value));
    m_type = vt::string;
}

void variant_t::set_wstring(wstring_t value) noexcept {
    clear();
    ::new (&m_value.wstr) wstring_t(std::move(value));
    m_type = vt::wstring;
}

void variant_t::set_bytes(std::uint8_t* begin, std::uint8_t* end) noexcept {
    clear();
    m_value.range = {begin, end};
    m_type = vt::bytes;
}

void variant_t::set_byte_vector(byte_vector value) noexcept {
    clear();
    ::new (&m_value.vec) byte_vector(std::move(value));
    m_type = vt::byte_vector;
}

void variant_t::set_pointer(std::uint32_t type, void* target) noexcept {
    clear();
    m_value.ptr = target;
    m_type = vt::by_pointer + type;
}

// Only the three class types need construction; an object type starts as a null pointer, which
// clear and copy_from check for.
void variant_t::reset(std::uint32_t type) noexcept {
    clear();
    switch (type) {
    case vt::string:
        ::new (&m_value.str) string_t();
        break;
    case vt::wstring:
        ::new (&m_value.wstr) wstring_t();
        break;
    case vt::byte_vector:
        ::new (&m_value.vec) byte_vector();
        break;
    default:
        break; // the payload is already zero
    }
    m_type = type;
}

// Strips the by_pointer offset and reads through the pointer, or reads the payload in place. A
// code that passes the refusals but that NumberAt does not know leaves out unchanged, without an
// exception.
template <class Result, class FromDouble>
void variant_t::to_number(Result& out, FromDouble from_double) const {
    if (RefusesNumber(m_type))
        throw std::bad_cast();
    if (m_type > vt::by_pointer) {
        const std::uint32_t type = m_type - vt::by_pointer;
        if (type >= vt::boolean && type <= vt::real && !m_value.ptr)
            throw std::bad_cast(); // a null pointer holds no value
        NumberAt(type, m_value.ptr, out, from_double);
        return;
    }
    NumberAt(m_type, &m_value, out, from_double);
}

void variant_t::to_uint32(std::uint32_t& out) const {
    // Going through int64 makes doubles wrap modulo 2^32: -1.0 gives 4294967295 and 5000000000.0
    // gives 705032704, while NaN gives 0.
    to_number(out,
              [](double d) { return static_cast<std::uint32_t>(TruncateLikeProcessor<std::int64_t>(d)); });
}

void variant_t::to_int32(std::int32_t& out) const {
    to_number(out, [](double d) { return TruncateLikeProcessor<std::int32_t>(d); });
}

// Copies wide text, held or pointed to, and formats nothing: the other listed types throw, and
// codes outside the list leave out unchanged.
void variant_t::to_string(wstring_t& out) const {
    if (m_type == vt::wstring) {
        out = m_value.wstr;
        return;
    }
    if (m_type == vt::by_pointer + vt::wstring) {
        if (!m_value.ptr)
            throw std::bad_cast();
        out = *static_cast<const wstring_t*>(m_value.ptr);
        return;
    }
    const bool listed = m_type <= vt::typed_object || m_type == vt::byte_vector ||
                        (m_type >= vt::by_pointer && m_type <= vt::by_pointer + vt::typed_object) ||
                        m_type == vt::by_pointer + vt::byte_vector;
    if (listed)
        throw std::bad_cast();
}

} // namespace oru::types
