#pragma once

/// Registers the edition's compiled-in images (resources/guiresources.qrc) with Qt's resource system.
/// Resources of a static library do not register themselves, so the application calls this once per
/// run before the first window; a repeated call is harmless.
void registerGuiResources();
