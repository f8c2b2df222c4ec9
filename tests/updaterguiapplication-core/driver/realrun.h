// The driver's scenario "run": the windowed edition's whole composition root, with the real dialogs, the
// update processor and the stand-in engine of the program folder; the clicks are acted out by
// runactor.h.
#pragma once

#include "runactor.h"

class QPlimbContainer;

/// The edition's composition root, whole.
void composeWithProcessor(QPlimbContainer& container);
