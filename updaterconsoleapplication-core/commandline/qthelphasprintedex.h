#pragma once

#include <exception>

/// Raised by the parse after the help option has printed the help.
class QtHelpHasPrintedEx : public std::exception {
public:
    const char* what() const noexcept override { return "Help has been printed"; }
};
