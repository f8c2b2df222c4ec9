// The updater (class 0x5f91964e): it keeps the updater settings and the proxy settings, and the
// update-events subscribers. The task copies all three when a run starts.
#pragma once

#include "updater_ids.h"

#include "updater/proxy_settings.h"
#include "updater/update_events.h"
#include "updater/updater_settings.h"

#include "rtl/object_impl.h"
#include "rtl/objptr.h"

#include <mutex>
#include <vector>

namespace oru {
struct IServiceLocator;
}

namespace updater_engine {

class UpdaterObject : public updater::IUpdaterSettings,
                      public updater::IUpdaterConstruct,
                      public updater::IProxySettingsTarget,
                      public updater::IProxySettings,
                      public updater::IUpdateEventsSource,
                      public IUpdaterState {
public:
    using interfaces = oru::interface_list<updater::IUpdaterSettings, updater::IUpdaterConstruct,
                                           updater::IProxySettingsTarget, updater::IProxySettings,
                                           updater::IUpdateEventsSource, IUpdaterState>;

    // Registers the module's record descriptions with the locator's registry.
    explicit UpdaterObject(oru::IServiceLocator* locator);

    // A null record gives 0x80000046; out of memory while copying 0x80000041 (nothing changed).
    oru::ResultCode Construct(const updater::UpdaterSettings* settings) override;
    oru::ResultCode SetSettings(const updater::UpdaterSettings* settings) override;
    oru::ResultCode GetSettings(updater::UpdaterSettings* settings) override;
    oru::ResultCode SetProxySettings(const updater::ProxySettingsRecord* record) override;
    // A null subscriber gives 0x80000046; one subscribed already 0x80000067 "Already done".
    oru::ResultCode Subscribe(updater::IUpdateEvents* events) override;
    oru::ResultCode Unsubscribe(updater::IUpdateEvents* events) override;
    oru::ResultCode CopyState(updater::UpdaterSettings* settings,
                              updater::ProxySettingsRecord* proxy) override;
    std::vector<oru::objptr_t<updater::IUpdateEvents>> Subscribers() override;

protected:
    ~UpdaterObject() = default;

private:
    std::mutex m_lock;
    updater::UpdaterSettings m_settings;
    updater::ProxySettingsRecord m_proxy;
    std::vector<oru::objptr_t<updater::IUpdateEvents>> m_subscribers;
};

} // namespace updater_engine
