/*
 * Prints a message and a file name from two character ranges that it refers to without copying.
 */
#include "common/iorangeexception.h"

IORangeException::IORangeException(const char* messageBegin, const char* messageEnd, const char* fileBegin,
                                   const char* fileEnd)
    : m_messageBegin(messageBegin)
    , m_messageEnd(messageEnd)
    , m_fileBegin(fileBegin)
    , m_fileEnd(fileEnd) {}

void IORangeException::print(std::ostream& out) const {
    printMessageAndFile(out);
}

void IORangeException::printMessageAndFile(std::ostream& out) const {
    // The length comes from the two pointers, so the range needs no terminating NUL.
    out.write(m_messageBegin, m_messageEnd - m_messageBegin);
    out << " in file ";
    out.write(m_fileBegin, m_fileEnd - m_fileBegin);
}
