// Component modules as class factories, and the program's start folder they are loaded from.
//
// A module is a shared library that exports the get-factory entry "oruGetObjectFactory" (or
// "_oruGetObjectFactory@16") and optionally the create-object entry "oruCreateObject". Modules are
// loaded only by full path: a name that is not absolute is taken relative to the start folder, never
// handed to the loader's search path.
#pragma once

#include "rtl/object_factory.h"
#include "rtl/service_locator.h"
#include "rtl/string.h"
#include "util/factory_impl.h"

#include "platform/module.h"

namespace oru_helpers {

// The factory over a loaded module's entries. It owns one load of the module: its last Release
// unloads it (a failure is ignored), so a module stays loaded while any of its factories lives.
class DllFactoryImpl : public FactoryImpl {
public:
    DllFactoryImpl(oru::clsid_t clsid, oru::GetObjectFactoryFunction get_factory,
                   oru::CreateObjectFunction create_object, platform::module_handle module) noexcept
        : FactoryImpl(clsid, get_factory, create_object)
        , m_module(module) {}
    DllFactoryImpl(const DllFactoryImpl&) = delete;
    DllFactoryImpl& operator=(const DllFactoryImpl&) = delete;

protected:
    ~DllFactoryImpl() { platform::module_free(m_module); }

private:
    platform::module_handle m_module;
};

// Loads the module `name` (see MakeModuleFileName) and registers it as the factory of `clsid`: the
// registry's answer (0, or 1 when the class has a factory already: the new one is dropped and the
// module unloaded once more). A module that does not load or has neither entry gives 0x8000006b
// "Not initialized" and, when the locator's tracer takes level 300, the line "Failed to load module
// '<name>': system result code: <Win32-style error>". Any other failure gives 0x8000004b.
oru::ResultCode AddModuleFactory(oru::IServiceLocator* locator, oru::clsid_t clsid,
                                 const char16_t* name) noexcept;

// The module's file name: the name with ".so" appended. Throws std::bad_alloc when memory runs out.
oru::wstring_t MakeModuleFileName(const char16_t* name);

// The folder of the running program file, without a separator at its end (the root stays "/"). On
// failure the mapped error; `out` is written only on success and never left empty then.
oru::ResultCode GetStartDirectory(oru::wstring_t& out) noexcept;

// The text rules of GetStartDirectory for a program file's path (either separator): the text before the
// file name, without the separator at its end unless it is the only character ("/replivo-gui" gives
// "/") or follows a drive's ':' ("C:\x.exe" gives "C:\"); "C:x.exe" gives "C:". A path without a folder
// (a bare file name) gives 0x80010103 "Path not found"; `out` is written only on success.
oru::ResultCode StartDirectoryOf(const oru::wstring_t& program, oru::wstring_t& out) noexcept;

} // namespace oru_helpers
