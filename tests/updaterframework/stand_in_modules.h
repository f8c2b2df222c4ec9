// The stand-in agreements and Orv modules for the bridge's tests: their classes registered in a test
// locator from the modules' full paths in the build tree, as "config.osm" registers them.
#pragma once

#include "bridge_fixture.h"

#include "licensing/agreements_manager.h"
#include "orv/orv_client.h"
#include "rtl/exceptions.h"
#include "services/base_service_classes.h"

#include <string>

namespace bridge_test {

// A module's path without ".so", as oru_helpers::AddModuleFactory takes it.
inline oru::wstring_t ModuleBase(const char* so_path) {
    std::string path = so_path;
    path.resize(path.size() - 3);
    return oru::wstring_t::from_bytes(path.data(), path.data() + path.size());
}

inline void RegisterModuleClass(oru::IServiceLocator* locator, const char* so_path, oru::clsid_t clsid,
                                std::initializer_list<std::uint32_t> iids) {
    ASSERT_EQ(oru_helpers::AddModuleFactory(locator, clsid, ModuleBase(so_path).c_str()), 0)
        << std::hex << clsid;
    ASSERT_EQ(oru_helpers::AddServices(locator, clsid, Ids(iids)), 0) << std::hex << clsid;
}

// The base services that reading an XML record needs (orv_tools::ReadXmlObject) beyond those of the
// bridge's fixture.
inline void RegisterXmlReaderServices(oru::IServiceLocator* locator) {
    RegisterModuleClass(locator, TL_SERVICE_MODULE, oru::base_services::xml_storage_factory2, {0x47eaa67d});
    RegisterModuleClass(locator, TL_SERVICE_MODULE, oru::base_services::values_free_storage_adapter_factory,
                        {0xcfd465f9});
}

inline void RegisterAgreementsModule(oru::IServiceLocator* locator) {
    RegisterModuleClass(locator, AGREEMENTS_MODULE, licensing::agreements::agreements_manager_clsid,
                        {licensing::agreements::IAgreementsManager::IID,
                         licensing::agreements::IAgreementsManagerConstruct::IID});
    RegisterModuleClass(locator, AGREEMENTS_MODULE, licensing::agreements::agreements_task_key, {0xa47bf9af});
}

inline void RegisterOrvModule(oru::IServiceLocator* locator) {
    RegisterModuleClass(locator, ORV_MODULE, orv::pqueue_sender_clsid, {orv::IPQueueSenderConstruct::IID});
    RegisterModuleClass(locator, ORV_MODULE, orv::orv_checker_clsid, {orv::IOrvCheckerConstruct::IID});
    RegisterModuleClass(locator, ORV_MODULE, orv::discovery_clsid,
                        {orv::IDiscovery::IID, orv::IDiscoverySettings::IID, orv::IDiscoveryConstruct::IID});
    RegisterModuleClass(locator, ORV_MODULE, orv::orv_clsid,
                        {orv::IOrv::IID, orv::IOrvStatistics::IID, orv::IOrvConstruct::IID});
}

// What a call raised as oru::SystemException: its unit, code and text (as UTF-8); a failure of the
// test when it raised nothing.
struct Raised {
    std::string file;
    oru::ResultCode code = 0;
    std::string message;
};
template <class Call>
Raised SystemExceptionOf(Call call) {
    try {
        call();
    } catch (const oru::SystemException& e) {
        const oru::wstring_t& text = e.Message();
        return {e.File() ? e.File() : "", e.Code(),
                QString::fromUtf16(text.c_str(), static_cast<int>(text.size())).toStdString()};
    }
    ADD_FAILURE() << "no oru::SystemException";
    return {};
}

// A value of a node of an XML file as text ("" when it is missing).
inline std::string TextValue(const oru::objptr_t<oru::IStorage>& node, const char* name) {
    if (!node)
        return {};
    oru::types::variant_t value;
    value.set_string(oru::string_t());
    if (oru::Failed(node->GetValue(name, value, nullptr)))
        return {};
    return std::string(value.as_string().c_str());
}

} // namespace bridge_test
