// The factory makers of the classes tl_service implements (see class_table.cpp).
#pragma once

#include "class_table.h"

namespace tl_service {

oru::ResultCode MakeXmlStorageFactory(oru::IServiceLocator* locator, oru::IObjectFactory** out);
oru::ResultCode MakeXmlStorageFactory2(oru::IServiceLocator* locator, oru::IObjectFactory** out);

} // namespace tl_service
