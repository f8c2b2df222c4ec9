// The texts of filter values: items "Key=Value" separated by ":" ("App=TRP 4.1.0.474:Lang=ru:
// ComponentID=A;B"). The engine reads the component list of "ComponentID=".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater_engine {

// The names of the "ComponentID=" item (separated by ";", empty names dropped), or nothing when the
// text has no such item.
std::optional<std::vector<std::string>> ComponentIds(std::string_view text);

} // namespace updater_engine
