// A real service locator with the base services of the tl_service module under test registered, as
// the framework's standard set-up does but from the module's full path in the build tree.
#pragma once

#include "rtl/service_locator.h"
#include "rtl/struct_meta_info.h"
#include "util/module_factory.h"
#include "util/service_locator_impl.h"
#include "util/service_registration.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace tl_service_test {

// The module's path without ".so", as oru_helpers::AddModuleFactory takes it.
inline oru::wstring_t ModulePath() {
    std::string path = TL_SERVICE_MODULE;
    path.resize(path.size() - 3);
    return oru::wstring_t::from_bytes(path.data(), path.data() + path.size());
}

class BaseServices : public ::testing::Test {
protected:
    // Registers the class as a service of its interface ids; asserts success.
    void Register(oru::clsid_t clsid, std::initializer_list<std::uint32_t> iids, const char* name) {
        ASSERT_EQ(oru_helpers::AddModuleFactory(Locator(), clsid, ModulePath().c_str()), 0)
            << std::hex << clsid;
        oru::types::vector_t<std::uint32_t> ids;
        for (std::uint32_t id : iids)
            ids.push_back(id);
        ASSERT_EQ(oru_helpers::AddServices(Locator(), clsid, ids, nullptr, 0, name), 0) << std::hex << clsid;
    }

    void RegisterSerialization() {
        Register(0x6332d8fd, {0x47eaa67d}, "services.XmlStorageFactory2");
        Register(0x79131e29, {0x16fb48d6, 0x7cc64bff}, "services.StorageSerializer");
        Register(0x51efb850, {0xcfd465f9}, "oru.ValuesFreeStorageAdapterFactory");
    }

    template <class I>
    oru::objptr_t<I> Get() {
        return oru::GetInterface<I>(Locator());
    }

    oru::IServiceLocator* Locator() { return &m_locator; }

private:
    oru::AutoObject<oru_helpers::SLocImpl> m_locator;
};

} // namespace tl_service_test
