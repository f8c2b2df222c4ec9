/*
 * Wraps the dynamic loader and finds the path of the running program. A handle from module_load
 * serves module_symbol until module_free gives it back. Load and lookup clear their result first,
 * so a failure leaves null there.
 */
#include "platform/module.h"

#include "platform/errors.h"

#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

namespace platform {

std::uint32_t module_load(const char* path, module_handle& out) {
    out = nullptr;
    if (!path || !*path)
        return error_invalid_parameter;
    // RTLD_LOCAL keeps the module's symbols from satisfying references in libraries loaded later.
    void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return error_mod_not_found;
    out = handle;
    return error_success;
}

std::uint32_t module_symbol(module_handle module, const char* name, void*& out) {
    out = nullptr;
    if (!module || !name)
        return error_invalid_parameter;
    ::dlerror();
    void* address = ::dlsym(module, name);
    if (!address)
        return error_proc_not_found;
    out = address;
    return error_success;
}

std::uint32_t module_free(module_handle module) {
    if (!module)
        return error_success;
    return ::dlclose(module) == 0 ? error_success : error_invalid_handle;
}

std::uint32_t program_file_path(std::string& out) {
    // readlink does not say how long the link is: grow the buffer until the answer is shorter.
    constexpr std::size_t limit = 1 << 20;
    for (std::size_t size = 256; size <= limit; size *= 2) {
        std::string buffer(size, '\0');
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), size);
        if (length < 0)
            return last_error();
        // readlink cuts a long path without an error and adds no terminator. An answer of 256
        // bytes in a 256-byte buffer may be cut, so the next round tries 512.
        if (static_cast<std::size_t>(length) < size) {
            buffer.resize(static_cast<std::size_t>(length));
            out = std::move(buffer);
            return error_success;
        }
    }
    return error_filename_too_long;
}

} // namespace platform
