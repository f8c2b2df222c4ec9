// oru::IIO: the framework's byte stream. Storage readers and writers read and write through it, so
// that the same reader works on a file or on bytes in memory.
#pragma once

#include "rtl/object.h"

#include <cstdint>

namespace oru {

// Seek origins.
constexpr std::uint32_t seek_begin = 0;
constexpr std::uint32_t seek_current = 1;
constexpr std::uint32_t seek_end = 2;

struct IIO : IObject {
    static constexpr iid_t IID = 10;

    // Reads up to `count` bytes; `*read` is the count moved (0 at the end, which is no error).
    virtual ResultCode Read(void* buffer, std::uint32_t count, std::uint32_t* read) = 0;
    // Writes `count` bytes; `*written` is the count moved.
    virtual ResultCode Write(const void* buffer, std::uint32_t count, std::uint32_t* written) = 0;
    // Moves the position by `offset` from the origin; `position` (may be null) receives the new one.
    virtual ResultCode Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) = 0;
    virtual ResultCode GetPosition(std::uint64_t* position) = 0;
    virtual ResultCode GetSize(std::uint64_t* size) = 0;
    // Cuts or extends the stream; the position is left as it was.
    virtual ResultCode SetSize(std::uint64_t size) = 0;
    virtual ResultCode Flush() = 0;

protected:
    ~IIO() = default;
};

} // namespace oru
