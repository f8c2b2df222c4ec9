// The updater object of the update engine: its settings record and the interfaces through which the
// bridge hands them over.
//
// The updater is the engine's service of class 0x5f91964e. Its settings are given at creation through
// its construction interface (oru_helpers::ConstuctorCaller<IUpdaterConstruct, UpdaterSettings>) and
// later read and replaced through its settings interface 0x78f71b26. Operations are counted after the
// three oru::IObject ones.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"
#include "rtl/vector.h"
#include "rtl/vector_equal.h"

#include <cstdint>

namespace updater {

constexpr oru::clsid_t updater_clsid = 0x5f91964e;

// One update source, in the order of the sources list.
struct UpdateSource {
    // 3: a folder path or an http(s) address in `location`; 2 and 7: the maker's servers, which have
    // no address on this system.
    std::uint32_t kind = 0;
    oru::wstring_t location;
    oru::wstring_t subfolder;
    bool use_proxy = false;

    friend bool operator==(const UpdateSource& a, const UpdateSource& b) {
        return a.kind == b.kind && a.location == b.location && a.subfolder == b.subfolder &&
               a.use_proxy == b.use_proxy;
    }
};

constexpr std::uint32_t source_kind_tlab_legacy = 2;
constexpr std::uint32_t source_kind_custom = 3;
constexpr std::uint32_t source_kind_tlab = 7;

// The updater's settings, fields in this order (the numbers are those of the texts and words the
// bridge fills). Texts may hold framework variables between "%" signs.
struct UpdaterSettings {
    oru::types::vector_t<UpdateSource> sources; // 1
    std::uint32_t flags = 0;                    // 2
    oru::wstring_t base_folder;                 // 3, text 1: "%BaseFolder%"
    oru::wstring_t data_folder;                 // 4, text 2: "%DataFolder%"
    oru::wstring_t temp_folder;                 // 5, text 3: the temporary folder
    oru::wstring_t backup_folder;               // 6, text 4: the backup folder
    oru::wstring_t text5;                       // 7
    oru::wstring_t index_path;                  // 8, text 6: "index/u1313g.xml"
    oru::wstring_t update_config_path;          // 9, text 7: "updates/upd/updcfg2.xml"
    oru::wstring_t text8;                       // 10
    std::uint32_t connection_timeout = 0;       // 11: seconds
    oru::wstring_t text9;                       // 12
    std::uint32_t word13 = 0;                   // 13: 257 by the bridge's defaults
    oru::wstring_t text10;                      // 14
    std::uint32_t word15 = 0;                   // 15

    friend bool operator==(const UpdaterSettings& a, const UpdaterSettings& b) {
        return oru::types::Equal(a.sources, b.sources) && a.flags == b.flags &&
               a.base_folder == b.base_folder && a.data_folder == b.data_folder &&
               a.temp_folder == b.temp_folder && a.backup_folder == b.backup_folder && a.text5 == b.text5 &&
               a.index_path == b.index_path && a.update_config_path == b.update_config_path &&
               a.text8 == b.text8 && a.connection_timeout == b.connection_timeout && a.text9 == b.text9 &&
               a.word13 == b.word13 && a.text10 == b.text10 && a.word15 == b.word15;
    }
};

// The updater's construction interface: the holder's constructor caller hands it the settings right
// after the object is made. Decision: the engine's interface fixes no id for it; this is ours.
struct IUpdaterConstruct : oru::IObject {
    static constexpr oru::iid_t IID = 0x5f91a001;

    // Operation 1: takes a copy of the settings.
    virtual oru::ResultCode Construct(const UpdaterSettings* settings) = 0;

protected:
    ~IUpdaterConstruct() = default;
};

// The updater's settings interface.
struct IUpdaterSettings : oru::IObject {
    static constexpr oru::iid_t IID = 0x78f71b26;

    // Operation 1: replaces the settings by a copy of the record.
    virtual oru::ResultCode SetSettings(const UpdaterSettings* settings) = 0;
    // Operation 2: copies the settings into the record.
    virtual oru::ResultCode GetSettings(UpdaterSettings* settings) = 0;

protected:
    ~IUpdaterSettings() = default;
};

} // namespace updater
