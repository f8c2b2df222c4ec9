// Class ids of the test stand-ins (ours) and the manifest lines that name them.
#pragma once

#include <cstdint>

namespace test_stand_ins {

constexpr const char* module_name = "proc_test_stand_ins";
constexpr std::uint32_t silent_agreements_task_clsid = 0x7e5a0001;
constexpr std::uint32_t never_flushing_statistics_clsid = 0x7e5a0002;

// Manifest components of the stand-ins, to be placed ahead of the real modules' components.
constexpr const char* update_task_component =
    "<component module=\"proc_test_stand_ins\" clsid=\"0xb69c1344\" name=\"test.UpdateTask\">"
    "<interface iid=\"0x0a441a58\"/><interface iid=\"0xa47bf9af\"/></component>";
constexpr const char* silent_agreements_task_component =
    "<component module=\"proc_test_stand_ins\" clsid=\"0x7e5a0001\" service_key=\"0xd02d11a3\" "
    "name=\"test.SilentAgreementsTask\"><interface iid=\"0xa47bf9af\"/></component>";
constexpr const char* never_flushing_statistics_component =
    "<component module=\"proc_test_stand_ins\" clsid=\"0x7e5a0002\" name=\"test.NeverFlushingStatistics\">"
    "<interface iid=\"0xef02c40d\"/></component>";

} // namespace test_stand_ins
