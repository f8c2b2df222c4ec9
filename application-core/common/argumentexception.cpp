/*
 * Holds a message text by value and exposes it through what().
 */
#include "common/argumentexception.h"

#include <utility>

ArgumentException::ArgumentException(std::string message)
    : m_message(std::move(message)) {}

const char* ArgumentException::what() const noexcept {
    return m_message.c_str();
}
