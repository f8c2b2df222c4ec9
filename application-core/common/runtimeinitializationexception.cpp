/*
 * Takes its text over by move; what() merely exposes it, so it cannot throw.
 */
#include "common/runtimeinitializationexception.h"

#include <utility>

RuntimeInitializationException::RuntimeInitializationException(std::string message)
    : m_message(std::move(message)) {}

const char* RuntimeInitializationException::what() const noexcept {
    return m_message.c_str();
}
