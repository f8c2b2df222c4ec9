#pragma once

#include <exception>
#include <string>

/// Properties were to be copied between objects of different classes.
class InvalidCastException : public std::exception {
public:
    explicit InvalidCastException(std::string message);
    const char* what() const noexcept override;

private:
    std::string m_message;
};
