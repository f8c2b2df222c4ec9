// libgcrypt is initialised once per process, by whichever user of it comes first.
#pragma once

namespace protection_module {

// Initialises libgcrypt unless someone in the process did already (no secure memory: the module
// zeroes its own key and plain-text buffers). Throws oru::ResultCodeException 0x8000006b "Not
// initialized" when the library is too old.
void InitializeGcrypt();

} // namespace protection_module
