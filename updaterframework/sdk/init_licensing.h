// The agreements manager's set-up in the update processor's private locator.
#pragma once

#include "rtl/string.h"

namespace oru {
struct IServiceLocator;
} // namespace oru

namespace licensing_init {

// Reads the manager's settings (licensing::agreements::AgreementsManagerSettings, record type
// 0x43fff608) from `directory` followed by "/rules.xml", sets the first value to 7 and gives the
// manager's class 0x363cdee0 a constructor caller with them. Raises oru::SystemException (source unit
// "init_licensing"): "Error creating IIO" when the file cannot be opened, the XML reader's failures
// (orv_tools::ReadXmlObject), "Error in AddClassConstructor (IAgreementsManagerConstruct)".
void SetUpAgreementsManager(oru::IServiceLocator* locator, const oru::wstring_t& directory);

} // namespace licensing_init
