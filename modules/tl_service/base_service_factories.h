// The factory makers of the serialization, registry, thread and trace-channel classes of tl_service.
#pragma once

#include "class_table.h"

namespace tl_service {

// These makers share the signature of MakeFactoryFunction, so the class table can hold their
// addresses in its rows; changing one signature breaks its row. On success the caller owns the
// reference placed in `out` and has to release it.
oru::ResultCode MakeStorageSerializerFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out);
oru::ResultCode MakeValuesFreeAdapterFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out);
oru::ResultCode MakeMetaInfoRegistryFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out);
oru::ResultCode MakeStorageFactoryRegistryFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out);
oru::ResultCode MakeMemoryTraceChannelFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out);
oru::ResultCode MakeThreadManagerFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out);
oru::ResultCode MakeThreadPoolFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out);

} // namespace tl_service
