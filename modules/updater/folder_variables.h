// Folder texts of the settings may hold framework variables between "%" signs ("%DataFolder%/temp/");
// they are expanded through the locator's environment. Both "\" and "/" separate folders in them.
#pragma once

#include "rtl/string.h"

#include <optional>
#include <string>

namespace oru {
struct IServiceLocator;
}

namespace updater_engine {

// The expanded folder as a UTF-8 path with "/" separators; nothing when the text is empty, when the
// expansion fails, or when the text is not UTF-16 that converts.
std::optional<std::string> ExpandFolder(oru::IServiceLocator* locator, const oru::wstring_t& text);

// UTF-16 to UTF-8 (an unpaired surrogate as its own code point).
std::string ToUtf8(const oru::wstring_t& text);
oru::wstring_t FromUtf8(const std::string& text);

} // namespace updater_engine
