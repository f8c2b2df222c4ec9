// What the update processor writes into the update engine's records from the settings model: the
// updater's default settings, the template of a retranslation filter value, the updater's folders and
// sources of a run, and the proxy record (all but its credentials). Plain functions of the model, so
// the values are checked without an engine.
#pragma once

#include "updater/component_filter.h"
#include "updater/proxy_settings.h"
#include "updater/updater_settings.h"

class IUpdaterConfigurationModel;

namespace update_processor {

// The updater's defaults: sources {2, "", "", false}; flags 0; "%BaseFolder%", "%DataFolder%",
// "%DataFolder%/temp/", "", "", "index/u1313g.xml", "updates/upd/updcfg2.xml", ""; time-out 0; "";
// 257; ""; 0.
updater::UpdaterSettings makeUpdaterSettings();

// The retranslation value every kind-1 filter starts from (its text left empty): switches 0, 1, 1,
// DownloadPatches; own components 0; no items; retranslate 1; the destination (UpdatesFolder when
// MoveToCustomFolder, else the current folder and "/Updates"); RetranslateDiffs; 42, 0, 4096.
updater::RetranslationFilterValue prepareRetranslationFilter(IUpdaterConfigurationModel& model);

// Backup folder "%ProductFolder%/Backup"; temporary folder TempFolder when MoveToCustomFolder, else the
// current folder and "/Temp".
void applyBackupAndTemp(updater::UpdaterSettings& settings, IUpdaterConfigurationModel& model);

// flags 7, the connection time-out, and the sources: a custom source {3, SourceCustomPath, "diffs/",
// UseProxyServer} when SourceCustom and the path is not empty; then {7, "", "diffs/", UseProxyServer}
// when SourceTlabServer or nothing was added.
void applySources(updater::UpdaterSettings& settings, IUpdaterConfigurationModel& model);

// Mode (0 without a proxy, 3 when detected automatically, else 1), address and port (only with
// UseSpecifiedProxyServerSettings), 0, two empty texts, 1, 1, not ByPassProxyServer, three time-outs of
// 300000 ms, 0. The credentials are left to the caller.
void fillProxyRecord(updater::ProxySettingsRecord& record, IUpdaterConfigurationModel& model);

} // namespace update_processor
