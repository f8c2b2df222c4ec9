#pragma once

#include <exception>
#include <string>
#include <utility>

// Thrown by QPlimbContainer when a method named for injection ("DependencyMethod" class
// information) is missing, not invokable, or its invocation fails.
class InvokationException : public std::exception {
public:
    explicit InvokationException(std::string text)
        : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};
