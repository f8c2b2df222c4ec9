// The framework's stream over bytes in memory: a growable byte vector and a 64-bit position.
//
// Reading at or behind the end reads 0 bytes; writing behind the end grows the content, zeros
// filling any gap; seeking never resizes and clamps a negative position to 0. The content stays below
// 4 GiB: larger sizes give 0x80000041 "Out of memory".
#pragma once

#include "rtl/io.h"
#include "rtl/object_impl.h"
#include "rtl/service_locator.h"
#include "rtl/vector.h"

#include <cstdint>

namespace oru {

namespace detail {

class MemoryIO : public IIO {
public:
    using interfaces = interface_list<IIO>;
    using content_type = types::vector_t<std::uint8_t>;

    MemoryIO() noexcept = default;

    // Makes `content` the stream's content and the position 0. The caller's vector is left empty: it
    // receives the stream's emptied vector with its allocator.
    void Attach(content_type& content) noexcept;
    const content_type& Content() const noexcept { return m_content; }

    ResultCode Read(void* buffer, std::uint32_t count, std::uint32_t* read) noexcept override;
    ResultCode Write(const void* buffer, std::uint32_t count, std::uint32_t* written) noexcept override;
    // Decision: a new position beyond the 64-bit signed range fails with 0x80000046 "Invalid
    // argument" and leaves the position as it was, instead of wrapping around.
    ResultCode Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept override;
    ResultCode GetPosition(std::uint64_t* position) noexcept override;
    ResultCode GetSize(std::uint64_t* size) noexcept override;
    ResultCode SetSize(std::uint64_t size) noexcept override;
    ResultCode Flush() noexcept override { return codes::no_error; }

private:
    content_type m_content;
    std::uint64_t m_position = 0;
};

// A new empty memory stream with one reference. A failed creation is traced through the locator
// (when given) and its code returned.
ResultCode CreateMemoryIO(IServiceLocator* locator, MemoryIO** out) noexcept;

} // namespace detail

// The same as an oru::IIO.
ResultCode CreateMemoryIO(IServiceLocator* locator, IIO** out) noexcept;

} // namespace oru
