#pragma once

#include <exception>
#include <string>
#include <utility>

// Thrown by QPlimbContainer when a request cannot be turned into an object: no registration
// for the interface and tag, no invokable constructor, Qt could not build the object, or an
// object to forget is not tracked.
class ResolvingDependenciesException : public std::exception {
public:
    explicit ResolvingDependenciesException(std::string text)
        : m_text(std::move(text)) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};
