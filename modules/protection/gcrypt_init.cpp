/*
 * Initialises libgcrypt under a once flag and keeps the outcome, so every later call passes or
 * throws by the same answer.
 */
#include "gcrypt_init.h"

#include "rtl/exceptions.h"

#include <gcrypt.h>

#include <mutex>

namespace protection_module {

void InitializeGcrypt() {
    static std::once_flag once;
    static bool usable = false;
    std::call_once(once, [] {
        // Initialisation finished elsewhere is left untouched; only the version is checked.
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            usable = gcry_check_version(GCRYPT_VERSION) != nullptr;
            return;
        }
        usable = gcry_check_version(GCRYPT_VERSION) != nullptr;
        if (usable) {
            // Has to come before initialisation is declared finished.
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
    if (!usable)
        throw oru::ResultCodeException("protection/gcrypt_init", __LINE__, oru::codes::not_initialized);
}

} // namespace protection_module
