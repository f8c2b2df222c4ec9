// The stand-in update engine module "updater" (updater.so): its classes and how a component manifest
// names them.
//
// The module exports only `oruGetObjectFactory`. Its two classes, with the interface ids a manifest
// lists for them:
//
//   class id     object                      interfaces
//   0x5f91964e   updater                     0x78f71b26 settings, 0x7eec5f72 proxy target,
//                                            0xf0b820ec update-events source
//   0xb69c1344   universal update task       0x0a441a58 settings, 0xa47bf9af task
//                                            (the statistics facet 0xce81be3f through QueryInterface)
//
// The updater also answers its construction interface and the proxy-settings interface 0x00bf4877,
// the task its construction interface, through QueryInterface. The first object the module makes in a
// locator registers the descriptions of the records the bridge copies but never describes itself
// (struct ids 0x2755e187, 0x804ee3bc, 0xf67487dd, 0x6baf4409) with that locator's structure registry.
#pragma once

#include "rtl/object.h"
#include "updater/proxy_settings.h"
#include "updater/update_events.h"
#include "updater/updater_settings.h"

#include "rtl/objptr.h"

#include <vector>

namespace updater_engine {

// The module's own view of the updater object, which the task reads when a run starts. Decision:
// module-internal, so its id is ours and no manifest lists it.
struct IUpdaterState : oru::IObject {
    static constexpr oru::iid_t IID = 0x5f91a0ff;

    // Copies of the updater's settings and proxy record.
    virtual oru::ResultCode CopyState(updater::UpdaterSettings* settings,
                                      updater::ProxySettingsRecord* proxy) = 0;
    // The subscribers in subscription order, each with a reference added.
    virtual std::vector<oru::objptr_t<updater::IUpdateEvents>> Subscribers() = 0;

protected:
    ~IUpdaterState() = default;
};

} // namespace updater_engine
