#pragma once

#include <exception>
#include <ostream>

/// A missing or unreadable file, shown through print() rather than what() (which gives the standard
/// library's default text). Both ranges point into texts that outlive the exception (fixed texts).
class IORangeException : public std::exception {
public:
    /// [messageBegin, messageEnd) is the message, [fileBegin, fileEnd) the file name.
    IORangeException(const char* messageBegin, const char* messageEnd, const char* fileBegin,
                     const char* fileEnd);

    /// Writes the message, " in file " and the file name.
    virtual void print(std::ostream& out) const;

protected:
    void printMessageAndFile(std::ostream& out) const;

private:
    const char* m_messageBegin;
    const char* m_messageEnd;
    const char* m_fileBegin;
    const char* m_fileEnd;
};
