// Object factories: oru::IObjectFactory makes the objects of one class, oru_helpers::IObjectV2Creator
// is the second creation path that lets a constructor caller build the object with its settings.
//
// A factory is kept by the factory registry under its class's id; the class id is not an argument of
// its operations. The two callbacks have the forms of a component module's entry points.
#pragma once

#include "rtl/object.h"

#include <cstdint>

namespace oru {

struct IServiceLocator;
struct IObjectFactory;

// The record handed to a create-object callback. Word 3 is an object reference the callee may store;
// when it is set after the call the caller releases it. Words 4 and 5 are the two objects a version-2
// constructor caller holds (null without one). Every other word is 0.
struct CreationParameters {
    IServiceLocator* locator = nullptr; // borrowed
    std::uintptr_t reserved_1 = 0;
    std::uintptr_t reserved_2 = 0;
    IObject* stored_object = nullptr;
    IObject* caller_objects[2] = {nullptr, nullptr};
    std::uintptr_t reserved_6_9[4] = {0, 0, 0, 0};
};

// A module's get-factory entry: the factory of `clsid`, with one reference.
using GetObjectFactoryFunction = ResultCode (*)(IServiceLocator* locator, clsid_t clsid,
                                                IObjectFactory** out);
// A module's create-object entry: a new object of `clsid` built with the parameters record.
using CreateObjectFunction = ResultCode (*)(clsid_t clsid, CreationParameters* parameters, IObject** out);

struct IObjectFactory : IObject {
    static constexpr iid_t IID = iids::object_factory;

    // One new object of the factory's class that has `locator` as its parent, as interface `iid`
    // with one reference.
    virtual ResultCode CreateInstance(IServiceLocator* locator, iid_t iid, void** out) = 0;

protected:
    ~IObjectFactory() = default;
};

// The factory registry's factory of `clsid` makes one object as `iid`: the first failing answer of the
// registry lookup (0x80000042 for a class without a factory) or of the factory is returned unchanged.
ResultCode CreateInstance(IServiceLocator* locator, clsid_t clsid, iid_t iid, void** out) noexcept;

} // namespace oru

namespace oru_helpers {

struct IConstuctorCaller;

struct IObjectV2Creator : oru::IObject {
    static constexpr oru::iid_t IID = oru::iids::object_v2_creator;

    // Builds the object through the caller (or with a plain parameters record when `caller` is null)
    // and returns it as `iid`; 0x80000100 when the class has no second creation path.
    virtual oru::ResultCode CreateObject(oru::IServiceLocator* locator, IConstuctorCaller* caller,
                                         oru::iid_t iid, void** out) = 0;

protected:
    ~IObjectV2Creator() = default;
};

} // namespace oru_helpers
