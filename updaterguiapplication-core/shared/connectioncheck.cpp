/*
 * Turns a failed connection anywhere in a checked series into one exception.
 */
#include "shared/connectioncheck.h"

#include "common/runtimeinitializationexception.h"

void ConnectionCheck::requireAll(const char* message) const {
    if (!m_allMade)
        throw RuntimeInitializationException(message);
}
