// The classes of the stand-in agreements module and the file it keeps (see README.md).
#pragma once

#include "licensing/agreements_manager.h"

#include <cstdint>

namespace agreements_module {

// The manager: licensing::agreements::IAgreementsManager, IAgreementsManagerConstruct.
constexpr oru::clsid_t manager_clsid = licensing::agreements::agreements_manager_clsid;
// The agreements task: app_core::task_manager::task::ITask. Decision: its class id is its service key.
constexpr oru::clsid_t task_clsid = licensing::agreements::agreements_task_key;

// The record file in the folder of the framework variable "Data".
constexpr const char16_t record_file_name[] = u"agreements.xml";

} // namespace agreements_module
