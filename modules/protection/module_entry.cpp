// The module's entry point: the object factories of its two classes (see protection_ids.h).
#include "data_protection_impl.h"
#include "protection_ids.h"
#include "text_codec_impl.h"

#include "rtl/exception_to_result.h"
#include "rtl/generic_object_factory.h"
#include "rtl/object_factory.h"

#include <type_traits>

namespace {

// Each class is built on the general-purpose heap, one new object per CreateInstance; it keeps no
// reference to the locator.
template <class T>
oru::IObjectFactory* NewFactory() {
    return oru::Object<oru::GenericObjectFactory<T, oru::Object<T, oru::SimpleObjectFactory>>>::New(nullptr);
}

} // namespace

extern "C" __attribute__((visibility("default"))) oru::ResultCode
oruGetObjectFactory(oru::IServiceLocator* /*locator*/, oru::clsid_t clsid, oru::IObjectFactory** out) {
    if (!out)
        return oru::codes::invalid_argument;
    try {
        switch (clsid) {
        case protection_module::text_codec_clsid:
            *out = NewFactory<protection_module::TextCodecImpl>();
            return oru::codes::no_error;
        case protection_module::data_protection_clsid:
            *out = NewFactory<protection_module::DataProtectionImpl>();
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
