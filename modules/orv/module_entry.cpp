// The module's entry point: the object factories of its four classes (see README.md).
#include "orv_classes.h"

#include "rtl/exception_to_result.h"
#include "rtl/generic_object_factory.h"
#include "rtl/object_factory.h"

#include <type_traits>

namespace {

// Each object is made on the locator's allocator and keeps the locator it is made with.
template <class T>
oru::IObjectFactory* NewFactory() {
    return oru::Object<oru::GenericObjectFactory<T>>::New(nullptr);
}

} // namespace

extern "C" __attribute__((visibility("default"))) oru::ResultCode
oruGetObjectFactory(oru::IServiceLocator* /*locator*/, oru::clsid_t clsid, oru::IObjectFactory** out) {
    if (!out)
        return oru::codes::invalid_argument;
    *out = nullptr;
    try {
        switch (clsid) {
        case orv::pqueue_sender_clsid:
            *out = NewFactory<orv_module::QueueSenderImpl>();
            return oru::codes::no_error;
        case orv::orv_checker_clsid:
            *out = NewFactory<orv_module::CheckerImpl>();
            return oru::codes::no_error;
        case orv::discovery_clsid:
            *out = NewFactory<orv_module::DiscoveryImpl>();
            return oru::codes::no_error;
        case orv::orv_clsid:
            *out = NewFactory<orv_module::OrvClientImpl>();
            return oru::codes::no_error;
        default:
            return oru::codes::class_not_found;
        }
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

static_assert(std::is_same_v<decltype(&oruGetObjectFactory), oru::GetObjectFactoryFunction>,
              "the entry point has the framework's get-factory form");
