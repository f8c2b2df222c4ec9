// The stand-in protection module loaded from the build tree by its full path, its two services made
// through its exported factories, a small locator that hands them out, and a temporary home folder.
#pragma once

#include "protection_ids.h"

#include "rtl/data_protection.h"
#include "rtl/object_factory.h"
#include "rtl/objptr.h"
#include "rtl/service_locator.h"
#include "rtl/text_codec.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace protection_test {

// HOME points to a fresh temporary folder while this lives.
class TemporaryHome {
public:
    TemporaryHome()
        : m_hadHome(qEnvironmentVariableIsSet("HOME"))
        , m_oldHome(qgetenv("HOME")) {
        qputenv("HOME", QFile::encodeName(m_folder.path()));
    }
    ~TemporaryHome() {
        if (m_hadHome)
            qputenv("HOME", m_oldHome);
        else
            qunsetenv("HOME");
    }
    QString path() const { return m_folder.path(); }
    QString keyFolder() const {
        return path() + QLatin1Char('/') + QLatin1String(protection_module::key_folder_name);
    }
    QString keyFile() const {
        return keyFolder() + QLatin1Char('/') + QLatin1String(protection_module::key_file_name);
    }

private:
    QTemporaryDir m_folder;
    bool m_hadHome;
    QByteArray m_oldHome;
};

// The loaded module; unloaded when it goes (release every object of it first).
class ProtectionModule {
public:
    ProtectionModule()
        : m_handle(::dlopen(PROTECTION_MODULE_PATH, RTLD_NOW | RTLD_LOCAL)) {
        if (m_handle)
            m_entry =
                reinterpret_cast<oru::GetObjectFactoryFunction>(::dlsym(m_handle, "oruGetObjectFactory"));
    }
    ~ProtectionModule() {
        if (m_handle)
            ::dlclose(m_handle);
    }
    bool loaded() const { return m_entry != nullptr; }
    oru::GetObjectFactoryFunction entry() const { return m_entry; }

    // A new object of the class as interface I, through the module's factory; null on failure.
    template <class I>
    oru::objptr_t<I> create(oru::clsid_t clsid) const {
        oru::objptr_t<oru::IObjectFactory> factory;
        if (!m_entry || oru::Failed(m_entry(nullptr, clsid, factory.put())) || !factory)
            return {};
        void* raw = nullptr;
        if (oru::Failed(factory->CreateInstance(nullptr, I::IID, &raw)))
            return {};
        return oru::objptr_t<I>::Attach(static_cast<I*>(raw));
    }

private:
    void* m_handle;
    oru::GetObjectFactoryFunction m_entry = nullptr;
};

// Answers oru::ITextCodec and oru::IDataProtection (key 0) with the module's services; anything else
// fails with 0x80000001. Not counted: it lives on the stack of a test.
class ModuleLocator : public oru::IServiceLocator {
public:
    explicit ModuleLocator(const ProtectionModule& module)
        : codec(module.create<oru::ITextCodec>(protection_module::text_codec_clsid))
        , protection(module.create<oru::IDataProtection>(protection_module::data_protection_clsid)) {}

    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    oru::ResultCode QueryInterface(oru::iid_t, void**) override {
        return oru::codes::interface_not_supported;
    }
    oru::ResultCode GetInterface(oru::iid_t iid, std::uint32_t key, void** out) override {
        if (key == 0 && iid == oru::ITextCodec::IID && codec) {
            codec->AddRef();
            *out = codec.get();
            return 0;
        }
        if (key == 0 && iid == oru::IDataProtection::IID && protection) {
            protection->AddRef();
            *out = protection.get();
            return 0;
        }
        return oru::codes::interface_not_supported;
    }

    oru::objptr_t<oru::ITextCodec> codec;
    oru::objptr_t<oru::IDataProtection> protection;
};

} // namespace protection_test
