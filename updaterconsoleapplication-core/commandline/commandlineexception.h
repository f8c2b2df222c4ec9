#pragma once

#include <QString>

#include <exception>
#include <string>

/// A command line that the parser refuses ("Unknown argument: -x" and the like). The text is UTF-8.
class CommandLineException : public std::exception {
public:
    explicit CommandLineException(const QString& message)
        : m_message(message.toStdString()) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};
