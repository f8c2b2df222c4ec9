/*
 * Extends the printed text of its base class with a numeric error code.
 */
#include "common/iorangeexceptionwitherrorcode.h"

IORangeExceptionWithErrorCode::IORangeExceptionWithErrorCode(const char* messageBegin, const char* messageEnd,
                                                             const char* fileBegin, const char* fileEnd,
                                                             std::int32_t errorCode)
    : IORangeException(messageBegin, messageEnd, fileBegin, fileEnd)
    , m_errorCode(errorCode) {}

void IORangeExceptionWithErrorCode::print(std::ostream& out) const {
    // The inherited helper writes the part common to both classes, so for code 5 the output ends
    // in the file name followed by " with error 5".
    printMessageAndFile(out);
    out << " with error " << m_errorCode;
}
