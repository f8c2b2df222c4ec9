/*
 * Keeps the updater's two records and its subscriber list behind one mutex and gives callers
 * copies, so nobody holds the lock while using them. CopyState and Subscribers lock separately, so
 * a change can fall between the two calls.
 */
#include "updater_object.h"

#include "locked_copy.h"
#include "struct_descriptions.h"

#include "rtl/exception_to_result.h"

#include <algorithm>

namespace updater_engine {

UpdaterObject::UpdaterObject(oru::IServiceLocator* locator) {
    RegisterStructDescriptions(locator); // without a registry the bridge's copies fail, not the updater
}

oru::ResultCode UpdaterObject::Construct(const updater::UpdaterSettings* settings) {
    return CopyIn(m_lock, settings, &m_settings);
}

oru::ResultCode UpdaterObject::SetSettings(const updater::UpdaterSettings* settings) {
    return CopyIn(m_lock, settings, &m_settings);
}

oru::ResultCode UpdaterObject::GetSettings(updater::UpdaterSettings* settings) {
    return CopyOut(m_lock, m_settings, settings);
}

oru::ResultCode UpdaterObject::SetProxySettings(const updater::ProxySettingsRecord* record) {
    return CopyIn(m_lock, record, &m_proxy);
}

oru::ResultCode UpdaterObject::Subscribe(updater::IUpdateEvents* events) {
    if (!events)
        return oru::codes::invalid_argument;
    // Growing the list can throw; the exception becomes a result code here.
    try {
        std::lock_guard<std::mutex> guard(m_lock);
        // Compares pointers under the lock that also covers the insertion, so two threads
        // subscribing the same pointer cannot both add it.
        for (const auto& subscriber : m_subscribers)
            if (subscriber.get() == events)
                return oru::codes::already_done;
        m_subscribers.emplace_back(events);
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode UpdaterObject::Unsubscribe(updater::IUpdateEvents* events) {
    // Declared before the guard and so destroyed after it: a last release may run subscriber code,
    // which would deadlock if it called back while m_lock was held.
    oru::objptr_t<updater::IUpdateEvents> removed; // released after the lock
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = std::find_if(m_subscribers.begin(), m_subscribers.end(),
                                 [&](const auto& subscriber) { return subscriber.get() == events; });
    if (!events || it == m_subscribers.end())
        return oru::codes::not_found;
    // Moving the reference out first leaves erase nothing to release under the lock; erase keeps
    // the others in subscription order.
    removed = std::move(*it);
    m_subscribers.erase(it);
    return oru::codes::no_error;
}

oru::ResultCode UpdaterObject::CopyState(updater::UpdaterSettings* settings,
                                         updater::ProxySettingsRecord* proxy) {
    if (!settings || !proxy)
        return oru::codes::invalid_argument;
    try {
        // One lock covers both copies, so they belong to the same moment. On failure the first may
        // already be overwritten.
        std::lock_guard<std::mutex> guard(m_lock);
        *settings = m_settings;
        *proxy = m_proxy;
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

std::vector<oru::objptr_t<updater::IUpdateEvents>> UpdaterObject::Subscribers() {
    std::lock_guard<std::mutex> guard(m_lock);
    // The copy is made before the guard unlocks. A failed allocation leaves as an exception, which
    // UpdateTask::Start catches.
    return m_subscribers;
}

} // namespace updater_engine
