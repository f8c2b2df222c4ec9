// The module's text codec (class 0x5eb7c0de). Its encoded form of a text is the text's UTF-8 without
// the NUL unit: Encode refuses an odd byte count and unpaired surrogates, Decode refuses anything that
// is not well-formed UTF-8 (overlong forms, surrogates and values above 0x10FFFF included), so Decode
// of Encode gives the text back exactly. Refusals throw oru::ResultCodeException 0x80000046.
// The protected string is the Base64 text (RFC 4648, "=" padded) of the data-protection service's
// protected form of the encoded text.
#pragma once

#include "rtl/object_impl.h"
#include "rtl/text_codec.h"

namespace protection_module {

class TextCodecImpl : public oru::ITextCodec {
public:
    using interfaces = oru::interface_list<oru::ITextCodec>;

    // The creation step of the factory: nothing to prepare.
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    oru::types::vector_t<std::uint8_t> Encode(const std::uint8_t* first, const std::uint8_t* last) override;
    oru::ResultCode Reserved2() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved3() override { return oru::codes::not_implemented; }
    oru::types::vector_t<std::uint8_t> Decode(const std::uint8_t* first, const std::uint8_t* last) override;
    oru::ResultCode Reserved5() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved6() override { return oru::codes::not_implemented; }
    oru::ResultCode Reserved7() override { return oru::codes::not_implemented; }
    oru::ResultCode MakeProtectedString(const oru::types::vector_t<std::uint8_t>& text,
                                        oru::ProtectedString* out) override;

protected:
    ~TextCodecImpl() = default;
};

} // namespace protection_module
