// One update run: the sources in list order, the stages (filters) in order, each checked before
// anything of it is published. See README.md for the rules; the numeric results are those of
// updater/result_event_sink.h.
#pragma once

#include "run_progress.h"

#include "updater/proxy_settings.h"
#include "updater/universal_update_settings.h"
#include "updater/update_events.h"
#include "updater/updater_settings.h"

#include "rtl/objptr.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace oru {
struct IServiceLocator;
}

namespace updater_engine {

// What a run works from: copies taken when it starts.
struct RunInput {
    updater::UpdaterSettings updater;
    updater::UniversalUpdateSettings task;
    updater::ProxySettingsRecord proxy;
    std::vector<oru::objptr_t<updater::IUpdateEvents>> subscribers;
};

struct RunOutcome {
    bool cancelled = false;
    std::int32_t result = 0;
    std::string text;
};

// Runs to the end (or until `cancel` is set) on the calling thread, with helper threads for files;
// reports through the locator's sinks but neither publishes the result nor reports the stop (the
// task does). Never throws.
RunOutcome ExecuteRun(oru::IServiceLocator* locator, const RunInput& input, RunProgress& progress,
                      const std::atomic<bool>& cancel) noexcept;

// The fixed text of a result.
std::string ResultText(std::int32_t result);

} // namespace updater_engine
