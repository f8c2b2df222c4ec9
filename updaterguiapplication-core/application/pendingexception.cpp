/*
 * Keeps one exception in a function-local static slot until it is rethrown.
 */
#include "application/pendingexception.h"

namespace {

std::exception_ptr& pending() {
    static std::exception_ptr exception;
    return exception;
}

} // namespace

void keepPendingException(std::exception_ptr exception) {
    if (!pending())
        pending() = exception;
}

bool hasPendingException() {
    return static_cast<bool>(pending());
}

void rethrowPendingException() {
    std::exception_ptr exception;
    // Empties the slot before throwing, so that a later exception can be kept.
    exception.swap(pending());
    if (exception)
        std::rethrow_exception(exception);
}
