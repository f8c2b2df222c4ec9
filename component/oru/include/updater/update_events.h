// updater::IUpdateEvents: what the update engine asks and tells its subscribers about each installed
// component, and updater::IUpdateEventsSource, where they subscribe.
//
// For a component whose files it has delivered, the engine calls CheckInstalledComponent of every
// subscriber before it takes the component into use (a failure answer from any subscriber keeps the
// component out), then ApplyInstalledComponent. Both run on the engine's thread that installs it.
#pragma once

#include "updater/update_info.h"

#include "rtl/object.h"

namespace updater {

struct IUpdateEvents : oru::IObject {
    static constexpr oru::iid_t IID = 0xba5fafc2;

    // Operation 1: not used by the engine; subscribers answer 0.
    virtual oru::ResultCode Reserved1() = 0;
    // Operation 2: the component's files are in place; 0 accepts it, a failure code refuses it.
    virtual oru::ResultCode CheckInstalledComponent(const UpdateInfo* info) = 0;
    // Operation 3: the component is taken into use.
    virtual oru::ResultCode ApplyInstalledComponent(const UpdateInfo* info) = 0;

protected:
    ~IUpdateEvents() = default;
};

struct IUpdateEventsSource : oru::IObject {
    static constexpr oru::iid_t IID = 0xf0b820ec;

    // Operation 1: adds a subscriber (the source holds a reference until it is unsubscribed).
    virtual oru::ResultCode Subscribe(IUpdateEvents* events) = 0;
    // Operation 2: removes a subscriber; 0x8000004c "Not found" when it is not subscribed.
    virtual oru::ResultCode Unsubscribe(IUpdateEvents* events) = 0;

protected:
    ~IUpdateEventsSource() = default;
};

} // namespace updater
