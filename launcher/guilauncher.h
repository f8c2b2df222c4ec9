#pragma once

#include "rtl/result_code.h"
#include "rtl/string.h"

/// The windowed edition's library, loaded from the launcher's own folder.
constexpr char16_t guiLibraryName[] = u"libreplivo-gui-core.so";

/// The launcher's own folder: the folder of the running program file (/proc/self/exe) by the framework's
/// start-folder rules (oru_helpers::GetStartDirectory). On failure its negative code, `folder` unchanged.
oru::ResultCode moduleDirectory(oru::wstring_t& folder) noexcept;

/// Turns a folder into the library's full path: "/" is appended unless the folder is empty or already
/// ends with "\" or "/", then guiLibraryName. Throws std::bad_alloc when memory runs out.
void guiLibraryPath(oru::wstring_t& path);

/// The launcher: loads the library beside the program by its full path, calls its export
/// `int run(int, char**)` with the arguments unchanged, unloads it and returns run's result. Without
/// run's result it returns a negative framework code: the folder cannot be found (the code of that
/// failure), the library does not load (0x80010112 "Module not found") or lacks run (0x80010107 "Symbol
/// not found"). It shows no message.
int launchGui(int argc, char** argv) noexcept;
