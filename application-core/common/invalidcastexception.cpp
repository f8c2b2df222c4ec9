/*
 * Owns its text, so the pointer from what() lives no longer than the exception.
 */
#include "common/invalidcastexception.h"

#include <utility>

InvalidCastException::InvalidCastException(std::string message)
    : m_message(std::move(message)) {}

const char* InvalidCastException::what() const noexcept {
    return m_message.c_str();
}
