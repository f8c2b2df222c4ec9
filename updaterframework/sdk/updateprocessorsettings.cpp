/*
 * Translates the settings model into records for the update engine. makeUpdaterSettings builds a
 * starting record without the model, while applyBackupAndTemp, applySources and fillProxyRecord
 * overwrite chosen fields of a record the caller passes in. Nothing here keeps state, so a call
 * reflects the model and the current directory as they are at that moment.
 */
#include "updateprocessorsettings.h"

#include "settings/connectionsettings.h"
#include "settings/directoriessettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/updatessourcesettings.h"

#include "util/qt_string.h"

#include <QDir>

namespace update_processor {

namespace {

// Five minutes, used for all three time-outs of the proxy record.
constexpr std::uint32_t proxy_timeout_ms = 300000;

// The folder of the current directory (QDir) followed by `name`.
oru::wstring_t currentFolderWith(const char* name) {
    // The name brings its own slash, as currentPath ends without one except at a root: /work and
    // /Temp give /work/Temp.
    return ToOruString(QDir::currentPath() + QLatin1String(name));
}

} // namespace

updater::UpdaterSettings makeUpdaterSettings() {
    updater::UpdaterSettings settings;
    updater::UpdateSource source;
    source.kind = updater::source_kind_tlab_legacy;
    settings.sources.push_back(source);
    settings.flags = 0;
    settings.base_folder = u"%BaseFolder%";
    settings.data_folder = u"%DataFolder%";
    settings.temp_folder = u"%DataFolder%/temp/";
    settings.index_path = u"index/u1313g.xml";
    settings.update_config_path = u"updates/upd/updcfg2.xml";
    settings.connection_timeout = 0;
    settings.word13 = 257;
    settings.word15 = 0;
    return settings;
}

updater::RetranslationFilterValue prepareRetranslationFilter(IUpdaterConfigurationModel& model) {
    ConnectionSettings& connection = *model.connectionSettings();
    DirectoriesSettings& directories = *model.directoriesSettings();
    updater::RetranslationFilterValue value;
    value.switches[0] = 0;
    value.switches[1] = 1;
    value.switches[2] = 1;
    value.switches[3] = connection.DownloadPatches()->value() ? 1 : 0;
    value.own_components = 0;
    value.retranslate = 1;
    // Once MoveToCustomFolder is on, UpdatesFolder is used as stored, even if empty; the current
    // folder is no fallback for it.
    value.destination = directories.MoveToCustomFolder()->value()
                            ? ToOruString(directories.UpdatesFolder()->value())
                            : currentFolderWith("/Updates");
    value.retranslate_diffs = connection.RetranslateDiffs()->value() ? 1 : 0;
    value.word1 = 42;
    value.word2 = 0;
    value.word3 = 4096;
    return value;
}

void applyBackupAndTemp(updater::UpdaterSettings& settings, IUpdaterConfigurationModel& model) {
    DirectoriesSettings& directories = *model.directoriesSettings();
    settings.backup_folder = u"%ProductFolder%/Backup";
    settings.temp_folder = directories.MoveToCustomFolder()->value()
                               ? ToOruString(directories.TempFolder()->value())
                               : currentFolderWith("/Temp");
}

void applySources(updater::UpdaterSettings& settings, IUpdaterConfigurationModel& model) {
    ConnectionSettings& connection = *model.connectionSettings();
    UpdatesSourceSettings& sources = *model.updatesSourceSettings();
    const bool useProxy = connection.UseProxyServer()->value();
    settings.flags = 7;
    settings.connection_timeout = static_cast<std::uint32_t>(connection.TimeoutConnection()->value());
    // The record passed in may still hold the sources of an earlier run, which would otherwise
    // pile up.
    settings.sources.clear();
    const QString customPath = sources.SourceCustomPath()->value();
    if (sources.SourceCustom()->value() && !customPath.isEmpty()) {
        updater::UpdateSource custom;
        custom.kind = updater::source_kind_custom;
        custom.location = ToOruString(customPath);
        custom.subfolder = u"diffs/";
        custom.use_proxy = useProxy;
        settings.sources.push_back(custom);
    }
    // The list never ends up empty: with SourceCustom on, an empty path and SourceTlabServer off,
    // nothing was added above, so this source steps in. When both are chosen, the custom one
    // stands first.
    if (sources.SourceTlabServer()->value() || settings.sources.empty()) {
        updater::UpdateSource tlab;
        tlab.kind = updater::source_kind_tlab;
        tlab.subfolder = u"diffs/";
        tlab.use_proxy = useProxy;
        settings.sources.push_back(tlab);
    }
}

void fillProxyRecord(updater::ProxySettingsRecord& record, IUpdaterConfigurationModel& model) {
    ConnectionSettings& connection = *model.connectionSettings();
    // UseProxyServer is asked first, so switching it off gives proxy_mode_none even with automatic
    // detection on.
    if (!connection.UseProxyServer()->value())
        record.mode = updater::proxy_mode_none;
    else if (connection.AutomaticallyDetectProxyServerSettings()->value())
        record.mode = updater::proxy_mode_environment;
    else
        record.mode = updater::proxy_mode_specified;
    // This depends on its own setting and not on the mode, so an address can stand beside any
    // mode; when it is off, both fields keep what the record held.
    if (connection.UseSpecifiedProxyServerSettings()->value()) {
        record.address = ToOruString(connection.AddressProxyServer()->value());
        // Keeps the low 16 bits: 8080 stays 8080, while 65616 becomes 80.
        record.port = static_cast<std::uint16_t>(connection.PortProxyServer()->value() & 0xFFFF);
    }
    record.reserved1 = 0;
    record.reserved2 = 1;
    record.reserved3 = 1;
    // The sense is reversed: bypassing the proxy for local addresses gives 0 here.
    record.proxy_local_addresses = connection.ByPassProxyServer()->value() ? 0 : 1;
    record.timeout1 = proxy_timeout_ms;
    record.timeout2 = proxy_timeout_ms;
    record.timeout3 = proxy_timeout_ms;
    record.reserved4 = 0;
}

} // namespace update_processor
