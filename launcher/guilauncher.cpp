#include "guilauncher.h"

#include "rtl/exception_to_result.h"
#include "system/filesystem.h"
#include "util/module_factory.h"

#include "platform/errors.h"
#include "platform/module.h"

namespace {

using RunFunction = int (*)(int, char**);

// A failed call's code; a call that "succeeded" without a result is a failure too.
oru::ResultCode failureOf(std::uint32_t error, oru::ResultCode withoutError) {
    const oru::ResultCode rc = oru::ResultFromWin32Error(error);
    return oru::Failed(rc) ? rc : withoutError;
}

} // namespace

oru::ResultCode moduleDirectory(oru::wstring_t& folder) noexcept {
    return oru_helpers::GetStartDirectory(folder);
}

void guiLibraryPath(oru::wstring_t& path) {
    if (!path.empty() && !oru::filesystem::IsSeparator(path[path.size() - 1]))
        path.append(oru::filesystem::separator);
    path.append(guiLibraryName);
}

int launchGui(int argc, char** argv) noexcept {
    // Restricting the library search order has nothing to do here: the library is loaded by its full
    // path, and what it needs itself the system's loader finds as for any program.
    oru::string_t library;
    try {
        oru::wstring_t path;
        const oru::ResultCode rc = moduleDirectory(path);
        if (oru::Failed(rc))
            return rc;
        guiLibraryPath(path);
        // Only a full path reaches the loader: a name without a folder would be looked up along the
        // loader's search path (LD_LIBRARY_PATH and the system's folders), never beside the program.
        if (!oru::filesystem::IsSeparator(path[0]))
            return oru::codes::path_not_found;
        library = oru::filesystem::ToSystemPath(path);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }

    platform::module_handle module = nullptr;
    std::uint32_t error = platform::module_load(library.c_str(), module);
    if (error != platform::error_success || !module)
        return failureOf(error, oru::codes::module_not_found);

    int result = 0;
    void* entry = nullptr;
    error = platform::module_symbol(module, "run", entry);
    if (error != platform::error_success || !entry)
        result = failureOf(error, oru::codes::symbol_not_found);
    else
        result = reinterpret_cast<RunFunction>(entry)(argc, argv);
    platform::module_free(module); // a failure to unload changes nothing of the result
    return result;
}
