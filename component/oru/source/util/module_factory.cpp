#include "util/module_factory.h"

#include "rtl/exception_to_result.h"
#include "rtl/factory_registry.h"
#include "rtl/objptr.h"
#include "rtl/text_conversion.h"
#include "system/filesystem.h"
#include "util/trace_line.h"

#include "platform/errors.h"

#include <cstdio>
#include <string>

namespace oru_helpers {
namespace {

// The entries of a loaded module.
struct ModuleEntries {
    oru::GetObjectFactoryFunction get_factory = nullptr;
    oru::CreateObjectFunction create_object = nullptr;
};

// Looks the entries up in their order; the error is that of the create-object lookup when neither
// entry is there, else 0.
std::uint32_t FindEntries(platform::module_handle module, ModuleEntries& entries) {
    void* address = nullptr;
    const std::uint32_t create_error = platform::module_symbol(module, "oruCreateObject", address);
    entries.create_object = reinterpret_cast<oru::CreateObjectFunction>(address);
    // The decorated name is kept for modules that carry it; an ELF linker reads a '@' in a symbol as
    // a version, so our own modules always export the plain name.
    if (platform::module_symbol(module, "oruGetObjectFactory", address) != platform::error_success)
        platform::module_symbol(module, "_oruGetObjectFactory@16", address);
    entries.get_factory = reinterpret_cast<oru::GetObjectFactoryFunction>(address);
    if (!entries.get_factory && !entries.create_object)
        return create_error;
    return platform::error_success;
}

// The module's full path as UTF-8: a name that is not absolute is taken from the start folder.
std::uint32_t ModulePath(const char16_t* name, oru::string_t& out) {
    if (!name || !*name)
        return platform::error_invalid_parameter;
    oru::wstring_t path = MakeModuleFileName(name);
    if (!oru::filesystem::IsSeparator(path[0])) {
        oru::wstring_t folder;
        if (oru::Failed(GetStartDirectory(folder)))
            return platform::error_mod_not_found;
        oru::filesystem::AppendPath(folder, path);
        path.swap(folder);
    }
    out = oru::filesystem::ToSystemPath(path);
    return platform::error_success;
}

void TraceLoadFailure(oru::IServiceLocator* locator, const char16_t* name, std::uint32_t error) noexcept {
    oru::objptr_t<oru::ITracer> tracer;
    if (oru::Failed(oru::GetInterface(locator, 0, tracer)))
        return;
    oru::trace::TraceRecord record;
    if (!record.Begin(tracer.get(), oru::trace::level_error))
        return;
    oru::trace::TraceLine line(record);
    oru::trace::PutText(line, "Failed to load module '");
    if (name)
        oru::trace::PutUtf16(line, name, std::char_traits<char16_t>::length(name));
    else
        oru::trace::PutCString(line, nullptr);
    oru::trace::PutText(line, "': system result code: ");
    char number[16];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(error));
    oru::trace::PutText(line, number);
    line.Commit();
}

} // namespace

oru::wstring_t MakeModuleFileName(const char16_t* name) {
    // The folder part and the file part are joined again unchanged: only the suffix is added.
    oru::wstring_t file(name);
    file.append(u".so");
    return file;
}

oru::ResultCode GetStartDirectory(oru::wstring_t& out) noexcept {
    try {
        std::string program;
        const std::uint32_t error = platform::program_file_path(program);
        if (error != platform::error_success)
            return oru::ResultFromWin32Error(error);
        oru::wstring_t path;
        const oru::ResultCode rc = oru::FromUtf8(program.data(), program.size(), path);
        if (oru::Failed(rc))
            return rc;
        return StartDirectoryOf(path, out);
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode StartDirectoryOf(const oru::wstring_t& program, oru::wstring_t& out) noexcept {
    try {
        const char16_t* first = program.begin();
        const char16_t* name = oru::filesystem::FileNamePos(first, program.end());
        auto length = static_cast<std::uint32_t>(name - first);
        // The separator before the file name goes, unless it is the root or follows a drive's ':'.
        if (length > 1 && oru::filesystem::IsSeparator(first[length - 1]) && first[length - 2] != u':')
            --length;
        if (length == 0)
            return oru::codes::path_not_found; // no folder in the program's path
        oru::wstring_t folder(first, length, nullptr);
        out.swap(folder);
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode AddModuleFactory(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                 const char16_t* name) noexcept {
    platform::module_handle module = nullptr;
    ModuleEntries entries;
    std::uint32_t error = platform::error_success;
    try {
        oru::string_t path;
        error = ModulePath(name, path);
        if (error == platform::error_success)
            error = platform::module_load(path.c_str(), module);
    } catch (...) {
        return oru::codes::unspecified_error;
    }
    if (error == platform::error_success) {
        error = FindEntries(module, entries);
        if (error != platform::error_success)
            platform::module_free(module);
    }
    if (error != platform::error_success) {
        TraceLoadFailure(locator, name, error);
        return oru::codes::not_initialized;
    }

    using Factory = oru::Object<DllFactoryImpl>;
    Factory* created = nullptr;
    if (oru::Failed(
            Factory::Create(nullptr, &created, clsid, entries.get_factory, entries.create_object, module)) ||
        !created) {
        platform::module_free(module);
        return oru::codes::unspecified_error;
    }
    // The factory owns the load from here on: its last Release unloads the module.
    oru::objptr_t<Factory> factory = oru::objptr_t<Factory>::Attach(created);
    oru::objptr_t<oru::IObjectFactory> object_factory;
    oru::objptr_t<oru::IFactoryRegistry> registry;
    if (oru::Failed(oru::QueryInterface(factory.get(), object_factory)) ||
        oru::Failed(oru::GetInterface(locator, 0, registry)))
        return oru::codes::unspecified_error;
    return registry->RegisterFactory(clsid, object_factory.get());
}

} // namespace oru_helpers
