// The module's entry point: the object factories of its two classes (see README.md). Each object is
// made on the locator's allocator and keeps the locator it is made with.
#include "agreements_manager_impl.h"
#include "agreements_module_ids.h"
#include "agreements_task_impl.h"

#include "util/module_class_table.h"

namespace {

using oru_helpers::NewGenericFactory;

constexpr oru_helpers::ModuleClass classes[] = {
    {agreements_module::manager_clsid, &NewGenericFactory<agreements_module::AgreementsManagerImpl>},
    {agreements_module::task_clsid, &NewGenericFactory<agreements_module::AgreementsTaskImpl>},
};

} // namespace

ORU_MODULE_CLASS_TABLE_ENTRY(classes);
