// The module's one export: the object factory of a class id (see updater_ids.h).
#include "update_task.h"
#include "updater_object.h"

#include "rtl/object_factory.h"
#include "rtl/object_impl.h"
#include "updater/universal_update_settings.h"
#include "updater/updater_settings.h"

#include <type_traits>

namespace {

// Each CreateInstance builds a new object of T, which takes the locator it is created with, and hands
// it out as the interface asked for.
template <class T>
class ClassFactory : public oru::IObjectFactory {
public:
    using interfaces = oru::interface_list<oru::IObjectFactory>;

    oru::ResultCode CreateInstance(oru::IServiceLocator* locator, oru::iid_t iid, void** out) override {
        if (!out)
            return oru::codes::invalid_argument;
        oru::Object<T>* object = nullptr;
        oru::ResultCode rc = oru::Object<T>::Create(locator, &object, locator);
        if (oru::Failed(rc) || !object)
            return oru::Failed(rc) ? rc : oru::codes::unexpected;
        rc = object->QueryInterface(iid, out);
        object->Release();
        return rc;
    }

protected:
    ~ClassFactory() = default;
};

template <class T>
oru::ResultCode MakeFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    oru::Object<ClassFactory<T>>* factory = nullptr;
    const oru::ResultCode rc = oru::Object<ClassFactory<T>>::Create(locator, &factory);
    if (!oru::Failed(rc))
        *out = factory;
    return rc;
}

} // namespace

extern "C" __attribute__((visibility("default"))) oru::ResultCode
oruGetObjectFactory(oru::IServiceLocator* locator, oru::clsid_t clsid, oru::IObjectFactory** out) {
    if (!out)
        return oru::codes::invalid_argument;
    *out = nullptr;
    switch (clsid) {
    case updater::updater_clsid:
        return MakeFactory<updater_engine::UpdaterObject>(locator, out);
    case updater::universal_update_task_clsid:
        return MakeFactory<updater_engine::UpdateTask>(locator, out);
    default:
        return oru::codes::class_not_found;
    }
}

static_assert(std::is_same_v<decltype(&oruGetObjectFactory), oru::GetObjectFactoryFunction>,
              "the export has the form of a get-factory callback");
