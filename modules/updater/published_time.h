// The publication time an update index carries (its `published` attribute): a UTC time written
// "YYYY-MM-DDTHH:MM:SSZ", read strictly (four-digit year from 1970, real calendar dates, seconds 00-59).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace updater_engine {

// Seconds since 1970-01-01T00:00:00Z; nothing for any other form.
std::optional<std::int64_t> ParsePublishedTime(std::string_view text);

// The text of a time that ParsePublishedTime reads back.
std::string PublishedTimeText(std::int64_t seconds);

} // namespace updater_engine
