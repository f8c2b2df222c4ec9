/*
 * Owns one default instance of each settings group and exposes it as a pointer to const, both
 * through virtual getters and through Qt properties. The groups are direct members, filled once
 * during construction, so the pointers stay the same and are valid as long as this object lives.
 * Such a pointer can serve as the defaultGroup from which a loader takes values for missing keys.
 */
#pragma once

#include "settings/additionalsettings.h"
#include "settings/componentsettings.h"
#include "settings/connectionsettings.h"
#include "settings/directoriessettings.h"
#include "settings/idefaultsettings.h"
#include "settings/reportsettings.h"
#include "settings/sdksettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/shedulersettings.h"
#include "settings/updatessourcesettings.h"

/// The factory defaults, filled at construction. Only writable properties take a factory value; every
/// other property keeps the empty value of its kind. The default ComponentSettings has no product
/// properties.
class DefaultSettings : public IDefaultSettings {
    Q_OBJECT
    Q_PROPERTY(const ConnectionSettings* DefaultConnectionSettings READ defaultConnectionSettings)
    Q_PROPERTY(const SensitiveConnectionSettings* DefaultSensitiveConnectionSettings READ
                   defaultSensitiveConnectionSettings)
    Q_PROPERTY(const AdditionalSettings* DefaultAdditionalSettings READ defaultAdditionalSettings)
    Q_PROPERTY(const DirectoriesSettings* DefaultDirectoriesSettings READ defaultDirectoriesSettings)
    Q_PROPERTY(const ReportSettings* DefaultReportSettings READ defaultReportSettings)
    Q_PROPERTY(const SdkSettings* DefaultSdkSettings READ defaultSdkSettings)
    Q_PROPERTY(const UpdatesSourceSettings* DefaultUpdatesSourceSettings READ defaultUpdatesSourceSettings)
    Q_PROPERTY(const ComponentSettings* DefaultComponentSettings READ defaultComponentSettings)
    Q_PROPERTY(const ShedulerSettings* DefaultShedulerSettings READ defaultShedulerSettings)

public:
    // All groups are fully built before the constructor body runs, so initialize() can write to
    // them at once.
    Q_INVOKABLE DefaultSettings();

    // Called from the constructor, where virtual dispatch stops at this class: an override in a
    // derived class would not run then.
    void initialize() override;
    const ShedulerSettings* defaultShedulerSettings() const override { return &m_sheduler; }
    const ConnectionSettings* defaultConnectionSettings() const override { return &m_connection; }
    const SensitiveConnectionSettings* defaultSensitiveConnectionSettings() const override {
        return &m_sensitiveConnection;
    }
    const AdditionalSettings* defaultAdditionalSettings() const override { return &m_additional; }
    // Const does not fully shield this group, since the const UpdatesFolder() may store a suffixed
    // folder; the empty default folder prevents that.
    const DirectoriesSettings* defaultDirectoriesSettings() const override { return &m_directories; }
    const ReportSettings* defaultReportSettings() const override { return &m_report; }
    const SdkSettings* defaultSdkSettings() const override { return &m_sdk; }
    const UpdatesSourceSettings* defaultUpdatesSourceSettings() const override { return &m_updatesSource; }
    const ComponentSettings* defaultComponentSettings() const override { return &m_component; }

private:
    ConnectionSettings m_connection;
    SensitiveConnectionSettings m_sensitiveConnection;
    // Must stay declared before m_directories, which keeps its address: members are built in this
    // order and destroyed in reverse, so the pointer never outlives its target.
    AdditionalSettings m_additional;
    DirectoriesSettings m_directories;
    ReportSettings m_report;
    SdkSettings m_sdk;
    UpdatesSourceSettings m_updatesSource;
    ComponentSettings m_component;
    ShedulerSettings m_sheduler;
};

// Lets a QVariant carry a pointer to const; the constructor registers only the non-const pointer
// type.
Q_DECLARE_METATYPE(const DefaultSettings*)
