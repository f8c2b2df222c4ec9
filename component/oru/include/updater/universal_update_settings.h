// The universal update task of the update engine: its settings record and the interfaces through
// which the bridge hands them over.
//
// The task is the engine's service of class 0xb69c1344. Its settings are given at creation through its
// construction interface (oru_helpers::ConstuctorCaller<IUniversalUpdateAITaskConstruct,
// UniversalUpdateSettings>) and later read and replaced through its settings interface 0x0a441a58.
// The task itself (Start, Stop) is app_core::task_manager::task::ITask under the key 0xb69c1344.
#pragma once

#include "updater/component_filter.h"
#include "updater/updater_settings.h"

#include "rtl/object.h"
#include "rtl/string.h"
#include "rtl/vector.h"
#include "rtl/vector_equal.h"

#include <cstdint>

namespace updater {

constexpr oru::clsid_t universal_update_task_clsid = 0xb69c1344;

struct UniversalUpdateSettings {
    oru::types::vector_t<oru::wstring_t> entries; // the engine's own list; the bridge leaves it empty
    UpdaterSettings embedded_updater_settings;    // meaningful only when the flag below is set
    bool embedded_updater_settings_present = false;
    oru::string_t text;                            // narrow; empty
    oru::types::vector_t<ComponentFilter> filters; // the stages, in order

    friend bool operator==(const UniversalUpdateSettings& a, const UniversalUpdateSettings& b) {
        return oru::types::Equal(a.entries, b.entries) &&
               a.embedded_updater_settings == b.embedded_updater_settings &&
               a.embedded_updater_settings_present == b.embedded_updater_settings_present &&
               a.text == b.text && oru::types::Equal(a.filters, b.filters);
    }
};

// The task's construction interface. Decision: the engine's interface fixes no id for it; this is ours.
struct IUniversalUpdateAITaskConstruct : oru::IObject {
    static constexpr oru::iid_t IID = 0xb69ca001;

    // Operation 1: takes a copy of the settings.
    virtual oru::ResultCode Construct(const UniversalUpdateSettings* settings) = 0;

protected:
    ~IUniversalUpdateAITaskConstruct() = default;
};

// The task's settings interface.
struct IUniversalUpdateSettings : oru::IObject {
    static constexpr oru::iid_t IID = 0x0a441a58;

    // Operation 1: replaces the settings by a copy of the record.
    virtual oru::ResultCode SetSettings(const UniversalUpdateSettings* settings) = 0;
    // Operation 2: copies the settings into the record.
    virtual oru::ResultCode GetSettings(UniversalUpdateSettings* settings) = 0;

protected:
    ~IUniversalUpdateSettings() = default;
};

} // namespace updater
