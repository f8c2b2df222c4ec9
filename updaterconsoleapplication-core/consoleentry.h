#pragma once

#include "consolecomposition.h"

/// The whole console run behind the library's run(): installs the Qt message handling, builds the
/// container and then the QCoreApplication, composes with the given bridge registrations, loads the
/// catalogue into the model, runs the console (runConsole), shuts the update processor down (resolving it
/// first if nothing did) and destroys the application object, then the container.
///
/// Returns runConsole's result; -1 after a RuntimeInitializationException while composing or loading
/// the catalogue ("Replivo system error occured" and "Error: " with its text on standard error); the
/// framework result code of any other exception (oru::CurrentExceptionToResult). No exception leaves it.
int runConsoleApplication(int argc, char** argv, const BridgeRegistrations& bridge);
