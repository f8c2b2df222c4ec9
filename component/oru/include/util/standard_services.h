// The base services of the module "tl_service", registered in a service locator.
#pragma once

#include "rtl/service_locator.h"

namespace oru_helpers {

// The module of the base services.
constexpr const char16_t* base_services_module = u"tl_service";

// For each base service in a fixed order, the module's factory of its class and, when that
// succeeds, the service with its name and interface ids (a few classes get the factory only). The
// thread manager and the thread pool get constructor callers with their settings. Nothing is
// reported: a failing row is left out and the others are still registered.
void AddStandardServices(oru::IServiceLocator* locator) noexcept;

} // namespace oru_helpers
