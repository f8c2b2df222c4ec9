#pragma once

#include <exception>
#include <string>

/// Wiring of signals or a required set-up step failed; the text names the step.
class RuntimeInitializationException : public std::exception {
public:
    explicit RuntimeInitializationException(std::string message);
    const char* what() const noexcept override;

private:
    std::string m_message;
};
