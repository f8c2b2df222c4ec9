/*
 * Owns eleven settings groups and two catalogue maps by value and lends them out through the
 * interface's getters. Callers change a group or map in place through the pointer or reference
 * they receive; the model itself sends no notice of such a change. The Qt properties expose the
 * same groups as read-only const pointers, so code that walks the model by property name reaches
 * the same objects as code that calls the getters. Everything lent out lives exactly as long as
 * the model and must not be deleted by the receiver.
 */
#pragma once

#include "settings/additionalsettings.h"
#include "settings/agreementsettings.h"
#include "settings/componentsettings.h"
#include "settings/connectionsettings.h"
#include "settings/directoriessettings.h"
#include "settings/downloadingsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/reportsettings.h"
#include "settings/sdksettings.h"
#include "settings/sensitiveconnectionsettings.h"
#include "settings/shedulersettings.h"
#include "settings/updatessourcesettings.h"

/// The one settings model of a run (a container singleton under IUpdaterConfigurationModel). A new model
/// holds the empty value of each kind everywhere and empty maps; its DirectoriesSettings reads
/// ConfigVersion from the model's own AdditionalSettings.
class UpdaterConfigurationModel : public IUpdaterConfigurationModel {
    Q_OBJECT
    Q_PROPERTY(const ComponentSettings* UpdaterComponentSettings READ componentSettings)
    Q_PROPERTY(const ConnectionSettings* UpdaterConnectionSettings READ connectionSettings)
    Q_PROPERTY(const SensitiveConnectionSettings* UpdaterSensitiveConnectionSettings READ
                   sensitiveConnectionSettings)
    Q_PROPERTY(const DirectoriesSettings* UpdaterDirectoriesSettings READ directoriesSettings)
    Q_PROPERTY(const UpdatesSourceSettings* SourceSettings READ updatesSourceSettings)
    Q_PROPERTY(const AdditionalSettings* UpdaterAdditionalSettings READ additionalSettings)
    Q_PROPERTY(const ReportSettings* UpdaterReportSettings READ reportSettings)
    Q_PROPERTY(const DownloadingSettings* UpdaterDownloadingSettings READ downloadingSettings)
    Q_PROPERTY(const ShedulerSettings* UpdaterShedulerSettings READ shedulerSettings)
    Q_PROPERTY(const SdkSettings* UpdaterSdkSettings READ sdkSettings)
    Q_PROPERTY(const AgreementSettings* UpdaterAgreementSettings READ agreementSettings)

public:
    // Q_INVOKABLE lets the meta-object system create the model by its class, without a direct
    // constructor call.
    Q_INVOKABLE UpdaterConfigurationModel();

    // The mutable overload returns the map itself, so the catalogue can be filled in place. A
    // caller that needs a stable snapshot has to take a copy.
    FidgetyMap& fidgetyMap() override { return m_fidgetyMap; }
    const FidgetyMap& fidgetyMap() const override { return m_fidgetyMap; }
    ElementMap& elementMap() override { return m_elementMap; }
    const ElementMap& elementMap() const override { return m_elementMap; }

    // Both operations throw ArgumentException "other" for null and cover the settings groups, not
    // the maps.
    void copyFrom(IUpdaterConfigurationModel* other) override;
    bool isEqual(IUpdaterConfigurationModel* other) override;

    // The group getters return the address of a member, so the result is never null and stays the
    // same after copyFrom, which writes into the existing objects. The constness of the model
    // selects the overload.
    ConnectionSettings* connectionSettings() override { return &m_connection; }
    const ConnectionSettings* connectionSettings() const override { return &m_connection; }
    SensitiveConnectionSettings* sensitiveConnectionSettings() override { return &m_sensitiveConnection; }
    const SensitiveConnectionSettings* sensitiveConnectionSettings() const override {
        return &m_sensitiveConnection;
    }
    UpdatesSourceSettings* updatesSourceSettings() override { return &m_updatesSource; }
    const UpdatesSourceSettings* updatesSourceSettings() const override { return &m_updatesSource; }
    DirectoriesSettings* directoriesSettings() override { return &m_directories; }
    const DirectoriesSettings* directoriesSettings() const override { return &m_directories; }
    AdditionalSettings* additionalSettings() override { return &m_additional; }
    const AdditionalSettings* additionalSettings() const override { return &m_additional; }
    ReportSettings* reportSettings() override { return &m_report; }
    const ReportSettings* reportSettings() const override { return &m_report; }
    ComponentSettings* componentSettings() override { return &m_component; }
    const ComponentSettings* componentSettings() const override { return &m_component; }
    DownloadingSettings* downloadingSettings() override { return &m_downloading; }
    const DownloadingSettings* downloadingSettings() const override { return &m_downloading; }
    ShedulerSettings* shedulerSettings() override { return &m_sheduler; }
    const ShedulerSettings* shedulerSettings() const override { return &m_sheduler; }
    SdkSettings* sdkSettings() override { return &m_sdk; }
    const SdkSettings* sdkSettings() const override { return &m_sdk; }
    AgreementSettings* agreementSettings() override { return &m_agreement; }
    const AgreementSettings* agreementSettings() const override { return &m_agreement; }

    // Adds one catalogue record to the element map under the given name.
    void insertComponent(QString name, ElementRecord element) override;

private:
    // Built in this order and destroyed in reverse. DirectoriesSettings only keeps the address of the
    // AdditionalSettings member, which is built after it.
    ComponentSettings m_component;
    ConnectionSettings m_connection;
    SensitiveConnectionSettings m_sensitiveConnection;
    UpdatesSourceSettings m_updatesSource;
    // Because m_additional is declared later, it is destroyed before this member. Neither the
    // constructor nor the destructor of the directories group may therefore read through the
    // address it keeps.
    DirectoriesSettings m_directories;
    ReportSettings m_report;
    AdditionalSettings m_additional;
    DownloadingSettings m_downloading;
    ShedulerSettings m_sheduler;
    SdkSettings m_sdk;
    AgreementSettings m_agreement;
    // Product name to catalogue record. The update-object manager reads each record's updates, and
    // its version text when AES-256 is asked for.
    ElementMap m_elementMap;
    // Update-index file to the fidgety component ids of that file, joined by ";".
    FidgetyMap m_fidgetyMap;
};
