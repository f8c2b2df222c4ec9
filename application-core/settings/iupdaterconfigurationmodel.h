#pragma once

#include "configuration/elementrecord.h"

#include <QMap>
#include <QObject>
#include <QString>

class AdditionalSettings;
class AgreementSettings;
class ComponentSettings;
class ConnectionSettings;
class DirectoriesSettings;
class DownloadingSettings;
class ReportSettings;
class SdkSettings;
class SensitiveConnectionSettings;
class ShedulerSettings;
class UpdatesSourceSettings;

/// The settings model of a run: the eleven settings groups and the two maps that the catalogue loader
/// fills. Every group accessor returns the member group (never null; the model keeps ownership), in a
/// const and a non-const form.
class IUpdaterConfigurationModel : public QObject {
    Q_OBJECT
public:
    /// Tree text -> extra ("fidgety") component text, from the catalogue's fidgeties.
    using FidgetyMap = QMap<QString, QString>;
    /// Element name -> catalogue element, sorted by name.
    using ElementMap = QMap<QString, ElementRecord>;

    virtual FidgetyMap& fidgetyMap() = 0;
    virtual const FidgetyMap& fidgetyMap() const = 0;
    virtual ElementMap& elementMap() = 0;
    virtual const ElementMap& elementMap() const = 0;

    /// Copies every group of other into the own groups with copyObjectProperties (only real changes
    /// notify), in the order AdditionalSettings, ComponentSettings (product flags by name),
    /// ConnectionSettings, SensitiveConnectionSettings, DirectoriesSettings, DownloadingSettings,
    /// ReportSettings, SdkSettings, ShedulerSettings, UpdatesSourceSettings, AgreementSettings. The maps are
    /// not copied. An exception of the copy leaves the groups copied so far changed and propagates.
    /// Throws ArgumentException "other" for a null model.
    virtual void copyFrom(IUpdaterConfigurationModel* other) = 0;
    /// Compares all eleven groups with isObjectEqual (always all of them); true only when every one is
    /// equal. The maps are not compared. Throws ArgumentException "other" for a null model.
    virtual bool isEqual(IUpdaterConfigurationModel* other) = 0;

    virtual ConnectionSettings* connectionSettings() = 0;
    virtual const ConnectionSettings* connectionSettings() const = 0;
    virtual SensitiveConnectionSettings* sensitiveConnectionSettings() = 0;
    virtual const SensitiveConnectionSettings* sensitiveConnectionSettings() const = 0;
    virtual UpdatesSourceSettings* updatesSourceSettings() = 0;
    virtual const UpdatesSourceSettings* updatesSourceSettings() const = 0;
    virtual DirectoriesSettings* directoriesSettings() = 0;
    virtual const DirectoriesSettings* directoriesSettings() const = 0;
    virtual AdditionalSettings* additionalSettings() = 0;
    virtual const AdditionalSettings* additionalSettings() const = 0;
    virtual ReportSettings* reportSettings() = 0;
    virtual const ReportSettings* reportSettings() const = 0;
    virtual ComponentSettings* componentSettings() = 0;
    virtual const ComponentSettings* componentSettings() const = 0;
    virtual DownloadingSettings* downloadingSettings() = 0;
    virtual const DownloadingSettings* downloadingSettings() const = 0;
    virtual ShedulerSettings* shedulerSettings() = 0;
    virtual const ShedulerSettings* shedulerSettings() const = 0;
    virtual SdkSettings* sdkSettings() = 0;
    virtual const SdkSettings* sdkSettings() const = 0;
    virtual AgreementSettings* agreementSettings() = 0;
    virtual const AgreementSettings* agreementSettings() const = 0;

    /// Inserts the element under name into the element map, replacing an entry of that name.
    virtual void insertComponent(QString name, ElementRecord element) = 0;

protected:
    IUpdaterConfigurationModel() = default;
};
