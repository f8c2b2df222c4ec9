#pragma once

#include "bridgeregistrations.h"

class QPlimbContainer;

/// The console's composition root with the bridge's classes.
void composeConsoleApplication(QPlimbContainer& container);

/// Registers, in this order: the container itself; the model (singleton), the catalogue parser and loader;
/// the loggers, the reports manager, the catalogue file and string tables (fixed or normal) and the
/// updatable-configuration manager, which switches to a catalogue delivered into "Bases" when it passes
/// its check (registerReportsAndCatalogue, shared with the windowed edition); the update-object manager, the
/// update processor, the settings-file manager (without a tag), the ten settings groups, the factory defaults
/// and the agreements processor. Instances belong to the container.
void composeConsoleApplication(QPlimbContainer& container, const BridgeRegistrations& bridge);

/// The console presenter (singleton) and its six option visitors (transient).
void registerConsoleTypes(QPlimbContainer& container);
