#include "init_licensing.h"

#include "licensing/agreements_manager.h"
#include "orv_tools/xml_helpers.h"
#include "rtl/exceptions.h"
#include "rtl/file_io.h"
#include "rtl/objptr.h"
#include "util/constructor_caller.h"

namespace licensing_init {

namespace {
constexpr const char* source_unit = "init_licensing";
} // namespace

void SetUpAgreementsManager(oru::IServiceLocator* locator, const oru::wstring_t& directory) {
    using namespace licensing::agreements;

    oru::wstring_t path = directory;
    path.append(u"/rules.xml");
    oru::objptr_t<oru::IIO> stream;
    const oru::ResultCode opened = oru::CreateFileIO(path.c_str(), oru::io_read, stream.put());
    oru::CheckSystemResult(source_unit, __LINE__, opened, u"Error creating IIO");

    AgreementsManagerSettings settings;
    // Decision: the record's description is the one this program carries (the manager's shared
    // header), so the locator's meta-information registry is never needed for it.
    orv_tools::ReadXmlObject(locator, stream.get(), {&agreements_manager_settings_meta_info, &settings});
    settings.first_value = 7;

    const oru::ResultCode added = oru_helpers::AddClassConstructorWithSettings<IAgreementsManagerConstruct>(
        locator, agreements_manager_clsid, settings);
    oru::CheckSystemResult(source_unit, __LINE__, added,
                           u"Error in AddClassConstructor (IAgreementsManagerConstruct)");
}

} // namespace licensing_init
