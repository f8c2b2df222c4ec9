/*
 * Copies and compares whole settings models, one group at a time. Each group of the other model is
 * fetched through the interface and paired with this model's own member, and generic property
 * helpers do the work inside the group. The element and fidgety maps take part in neither
 * operation; they are filled separately, the element map through insertComponent or its mutable
 * reference.
 */
#include "settings/updaterconfigurationmodel.h"

#include "common/argumentexception.h"
#include "settings/objectproperties.h"

#include <utility>

namespace {

// The group properties have const pointer types, which Qt can look up by name at run time only
// once they are registered. A repeated registration returns the existing id, so running this for
// every new model changes nothing.
void registerGroupPointerTypes() {
    qRegisterMetaType<const ComponentSettings*>();
    qRegisterMetaType<const ConnectionSettings*>();
    qRegisterMetaType<const SensitiveConnectionSettings*>();
    qRegisterMetaType<const DirectoriesSettings*>();
    qRegisterMetaType<const UpdatesSourceSettings*>();
    qRegisterMetaType<const AdditionalSettings*>();
    qRegisterMetaType<const ReportSettings*>();
    qRegisterMetaType<const DownloadingSettings*>();
    qRegisterMetaType<const ShedulerSettings*>();
    qRegisterMetaType<const SdkSettings*>();
    qRegisterMetaType<const AgreementSettings*>();
}

} // namespace

UpdaterConfigurationModel::UpdaterConfigurationModel()
    : m_directories(&m_additional) {
    registerGroupPointerTypes();
}

// A null argument throws before any group is touched. The maps keep their present contents.
void UpdaterConfigurationModel::copyFrom(IUpdaterConfigurationModel* other) {
    if (!other)
        throw ArgumentException("other");
    // The directories group refers to m_additional, so m_additional takes its new values before
    // the directories group is copied.
    copyObjectProperties(&m_additional, other->additionalSettings());
    copyObjectProperties(&m_component, other->componentSettings());
    copyObjectProperties(&m_connection, other->connectionSettings());
    copyObjectProperties(&m_sensitiveConnection, other->sensitiveConnectionSettings());
    copyObjectProperties(&m_directories, other->directoriesSettings());
    copyObjectProperties(&m_downloading, other->downloadingSettings());
    copyObjectProperties(&m_report, other->reportSettings());
    copyObjectProperties(&m_sdk, other->sdkSettings());
    copyObjectProperties(&m_sheduler, other->shedulerSettings());
    copyObjectProperties(&m_updatesSource, other->updatesSourceSettings());
    copyObjectProperties(&m_agreement, other->agreementSettings());
}

// Two models that differ only in their maps count as equal.
bool UpdaterConfigurationModel::isEqual(IUpdaterConfigurationModel* other) {
    if (!other)
        throw ArgumentException("other");
    // Every group is compared, without stopping at the first difference.
    bool equal = true;
    // Unlike &&, &= always evaluates its right side. Once one group differs the result stays
    // false, since false & true is false.
    equal &= isObjectEqual(&m_additional, other->additionalSettings());
    equal &= isObjectEqual(&m_component, other->componentSettings());
    equal &= isObjectEqual(&m_connection, other->connectionSettings());
    equal &= isObjectEqual(&m_sensitiveConnection, other->sensitiveConnectionSettings());
    equal &= isObjectEqual(&m_directories, other->directoriesSettings());
    equal &= isObjectEqual(&m_downloading, other->downloadingSettings());
    equal &= isObjectEqual(&m_report, other->reportSettings());
    equal &= isObjectEqual(&m_sdk, other->sdkSettings());
    equal &= isObjectEqual(&m_sheduler, other->shedulerSettings());
    equal &= isObjectEqual(&m_updatesSource, other->updatesSourceSettings());
    equal &= isObjectEqual(&m_agreement, other->agreementSettings());
    return equal;
}

// The name must equal a property name of the component settings, because the update-object manager
// finds chosen products by that key.
void UpdaterConfigurationModel::insertComponent(QString name, ElementRecord element) {
    m_elementMap.insert(std::move(name), std::move(element));
}
