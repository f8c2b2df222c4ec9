// libFuzzer target: the component manifest reader (ParseOSM) over arbitrary bytes as "config.osm", read
// through the real XML storage factory. A manifest may fail with the reader's exceptions; it must not
// crash. Module names are resolved in the start folder, where no module lies.
#include "factories.h"

#include "rp_orv_tools/osmmisc.h"
#include "rtl/exceptions.h"
#include "rtl/locator_controller.h"
#include "rtl/object_impl.h"
#include "services/base_service_classes.h"
#include "util/service_locator_impl.h"
#include "util/service_registration.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

oru::ResultCode GetXmlStorageFactory(oru::IServiceLocator* locator, oru::clsid_t, oru::IObjectFactory** out) {
    return tl_service::MakeXmlStorageFactory(locator, out);
}

const std::string& ManifestPath() {
    static const std::string path = "/tmp/replivo_fuzz_manifest_" + std::to_string(::getpid()) + ".osm";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x100000)
        return 0;
    if (std::FILE* file = std::fopen(ManifestPath().c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        std::abort();
    }
    oru::AutoObject<oru_helpers::SLocImpl> locator;
    void* controller = nullptr;
    if (!oru::Failed(locator.GetInterface(oru_helpers::ILocatorController::IID, 0, &controller))) {
        oru_helpers::TracerSettings quiet; // level 0: the reader's failure lines stay out of the output
        static_cast<oru_helpers::ILocatorController*>(controller)->SetTracerSettings(&quiet);
        static_cast<oru_helpers::ILocatorController*>(controller)->Release();
    }
    oru_helpers::AddClassFactory(&locator, oru::base_services::xml_storage_factory, GetXmlStorageFactory);
    const std::u16string path(ManifestPath().begin(), ManifestPath().end());
    try {
        ParseOSM(&locator, path.c_str());
    } catch (const oru::Exception&) {
    }
    std::remove(ManifestPath().c_str());
    return 0;
}
