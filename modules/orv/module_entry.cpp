// The module's entry point: the object factories of its four classes (see README.md). Each object is
// made on the locator's allocator and keeps the locator it is made with.
#include "orv_classes.h"

#include "util/module_class_table.h"

namespace {

using oru_helpers::NewGenericFactory;

constexpr oru_helpers::ModuleClass classes[] = {
    {orv::pqueue_sender_clsid, &NewGenericFactory<orv_module::QueueSenderImpl>},
    {orv::orv_checker_clsid, &NewGenericFactory<orv_module::CheckerImpl>},
    {orv::discovery_clsid, &NewGenericFactory<orv_module::DiscoveryImpl>},
    {orv::orv_clsid, &NewGenericFactory<orv_module::OrvClientImpl>},
};

} // namespace

ORU_MODULE_CLASS_TABLE_ENTRY(classes);
