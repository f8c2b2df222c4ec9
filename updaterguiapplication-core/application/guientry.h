#pragma once

#include "application/runapplication.h"

/// The windowed edition's entry (the library's exported run() calls it with composeApplication):
/// installs qtMessageHandler, lets only one instance per user run (SingleInstance on the segment
/// "UPDATER_UPD"), and runs the application when this start is the first one. A later start only asks
/// the running instance to show itself; it creates no Qt application. Always returns 0.
int runGui(int argc, char** argv, ComposeFunction compose);
