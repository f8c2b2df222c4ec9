#pragma once

#include <exception>
#include <string>

/// A log file cannot be opened.
class IOException : public std::exception {
public:
    explicit IOException(std::string message);
    const char* what() const noexcept override;

private:
    std::string m_message;
};
