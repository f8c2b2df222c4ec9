// The index a destination holds at its index path, as the check against going back to an older update
// reads it where the published state tells nothing of it: no data folder, a destination moved or copied
// elsewhere, a state lost.
#pragma once

#include "destination_folder.h"
#include "published_state.h"

#include <cstdint>
#include <string>

struct ITvsService;

namespace updater_engine {

// Whether an index of that publication time and text would take the destination back from the index
// it holds at `index_path` (a regular file reached without following a link): the held one is trusted
// by its signature as a fetched index is, and states a later time, or the same time with other bytes.
// A held index the record still vouches for (its stamp, with a time) is left to TakesBack, and is not
// read; a file that is no trusted index of this format tells nothing.
bool HeldIndexTakesBack(ITvsService* signatures, const DestinationFolder& folder,
                        const std::string& index_path, const PublishedState& previous, std::int64_t published,
                        const std::string& content);

} // namespace updater_engine
