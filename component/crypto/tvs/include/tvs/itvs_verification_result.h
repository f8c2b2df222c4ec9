// ITvsVerificationResult: what one verification found: the verdict word (VerificationResultFlags),
// the content size the check covered, the embedded signature container's size and the file format.
// Every getter writes through its out pointer and returns 0.
#pragma once

#include "rtl/object.h"
#include "tvs/tvs_types.h"

struct ITvsVerificationResult : oru::IObject {
    static constexpr oru::iid_t IID = 0x603d4d76;

    virtual oru::ResultCode VerificationResultFlags(std::uint32_t* flags) = 0;
    virtual oru::ResultCode CheckedContentSize(std::uint64_t* size) = 0;
    virtual oru::ResultCode EmbeddedSignatureContainerSize(std::uint64_t* size) = 0;
    virtual oru::ResultCode FileFormat(TvsFileFormat* format) = 0;

protected:
    ~ITvsVerificationResult() = default;
};
