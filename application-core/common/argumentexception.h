#pragma once

#include <exception>
#include <string>

/// A constructor received a null collaborator (the text is the parameter's name), or the
/// component catalogue is malformed.
class ArgumentException : public std::exception {
public:
    explicit ArgumentException(std::string message);
    const char* what() const noexcept override;

private:
    std::string m_message;
};
