#pragma once

#include <exception>

// An exception caught at the event that threw it, kept until the code that started the event loop can
// rethrow it. In Qt 5 no exception may pass through the event dispatch, so the application's notify()
// catches every one (GuiApplication); what must still reach the caller of a loop is kept here and
// rethrown once the loop has returned (after QDialog::exec, after the main loop).
//
// GUI thread only.

/// Keeps the exception unless one is kept already (the first one is the cause; later ones are its
/// consequences and are dropped).
void keepPendingException(std::exception_ptr exception);

/// Whether an exception is kept.
bool hasPendingException();

/// Rethrows the kept exception and forgets it; does nothing when none is kept.
void rethrowPendingException();
