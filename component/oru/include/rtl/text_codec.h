// oru::ITextCodec: the outside text codec service (interface id 0x009eafab).
//
// It turns framework texts into bytes and back, and texts into the update engine's protected strings.
// The system reaches it through a service locator (key 0); a component module implements it. Only
// the operations the system calls are given a meaning here; the other slots keep their places in the
// table and answer 0x80000043 "Not implemented" in our own implementation.
//
// A text is a byte range holding its UTF-16 units followed by one NUL unit (2 x (length + 1) bytes).
// Operations that return bytes return a framework vector by value and report failure by throwing a
// framework exception (oru::ResultCodeException carrying the code). Decode undoes Encode: Decode of
// Encode of a text gives that text with its NUL unit.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstdint>

namespace oru {

// The update engine's protected string: the text in the form the engine keeps secrets in. Its
// contents are the codec's business (our codec: Base64 of the data-protection service's protected
// form of the encoded text); the engine gives it back to the codec's module to read the text.
struct ProtectedString {
    wstring_t value;
};

struct ITextCodec : IObject {
    static constexpr iid_t IID = 0x009eafab;

    // Operation 1: the encoded bytes of the text in [first, last).
    virtual types::vector_t<std::uint8_t> Encode(const std::uint8_t* first, const std::uint8_t* last) = 0;
    virtual ResultCode Reserved2() = 0;
    virtual ResultCode Reserved3() = 0;
    // Operation 4: the text (UTF-16 units and the NUL unit, as bytes) of the encoded bytes in
    // [first, last).
    virtual types::vector_t<std::uint8_t> Decode(const std::uint8_t* first, const std::uint8_t* last) = 0;
    virtual ResultCode Reserved5() = 0;
    virtual ResultCode Reserved6() = 0;
    virtual ResultCode Reserved7() = 0;
    // Operation 8: the protected string of a text (UTF-16 units and the NUL unit, as bytes) into
    // `out` (replacing what it held); `out` is left as it was on failure.
    virtual ResultCode MakeProtectedString(const types::vector_t<std::uint8_t>& text,
                                           ProtectedString* out) = 0;

protected:
    ~ITextCodec() = default;
};

} // namespace oru
