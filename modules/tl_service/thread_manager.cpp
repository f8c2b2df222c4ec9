/*
 * Accepts settings once: the flag is tested and set under the same lock as the copy, so of two
 * racing callers one stores its settings and the other gets already_done.
 */
#include "thread_manager.h"

#include "base_service_factories.h"
#include "class_factory.h"

namespace tl_service {

oru::ResultCode ThreadManager::Construct(const oru::ThreadManagerSettings* settings) {
    if (!settings)
        return oru::codes::invalid_argument;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_constructed)
        return oru::codes::already_done;
    m_settings = *settings;
    m_constructed = true;
    return oru::codes::no_error;
}

oru::ResultCode MakeThreadManagerFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out) {
    return MakeClassFactory<ThreadManager>(locator, out);
}

} // namespace tl_service
