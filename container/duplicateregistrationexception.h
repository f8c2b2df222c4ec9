#pragma once

#include <exception>
#include <string>
#include <utility>

// Thrown by QPlimbContainer when a registration conflicts with one already made under the
// same interface name (equal tags, or both without tags). Nothing is stored then.
class DuplicateRegistrationException : public std::exception {
public:
    explicit DuplicateRegistrationException(std::string text)
        : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};
