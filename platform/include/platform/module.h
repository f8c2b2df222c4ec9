// Loadable modules: the stand-ins for LoadLibraryW, GetProcAddress, FreeLibrary and
// GetModuleFileNameW of the program, over dlopen/dlsym/dlclose and /proc/self/exe.
//
// Every call answers 0 or a Win32-style error number (platform/errors.h): a module that cannot be
// loaded (missing, not a library, unresolved symbols) error_mod_not_found, a missing symbol
// error_proc_not_found.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A loaded module, or null.
using module_handle = void*;

// Loads the module at `path` (UTF-8) with every symbol resolved at once (RTLD_NOW). The path is
// used as it is: callers pass full paths, so that the loader's search path is never consulted.
std::uint32_t module_load(const char* path, module_handle& out);
// The address of the exported symbol `name`.
std::uint32_t module_symbol(module_handle module, const char* name, void*& out);
// Unloads one load of the module; null does nothing.
std::uint32_t module_free(module_handle module);

// The full path (UTF-8) of the running program file.
std::uint32_t program_file_path(std::string& out);

} // namespace platform
