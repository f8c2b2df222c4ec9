/*
 * Stores the text that what() returns as a C string.
 */
#include "common/ioexception.h"

#include <utility>

IOException::IOException(std::string message)
    : m_message(std::move(message)) {}

const char* IOException::what() const noexcept {
    return m_message.c_str();
}
