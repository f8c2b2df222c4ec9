#pragma once

#include "common/iorangeexception.h"

#include <cstdint>

/// An IORangeException that also carries the file device's error code.
class IORangeExceptionWithErrorCode : public IORangeException {
public:
    IORangeExceptionWithErrorCode(const char* messageBegin, const char* messageEnd, const char* fileBegin,
                                  const char* fileEnd, std::int32_t errorCode);

    /// Writes the message, " in file ", the file name, " with error " and the code in decimal.
    void print(std::ostream& out) const override;

    std::int32_t errorCode() const { return m_errorCode; }

private:
    std::int32_t m_errorCode;
};
