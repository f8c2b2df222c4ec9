/*
 * Keeps the dynamic product properties in step with the entries whose flags they point to.
 */
#include "settings/componentsettings.h"

#include "settings/assignsettingvalue.h"

ComponentSettings::ComponentSettings() {
    qRegisterMetaType<ComponentSettings*>();
}

ComponentSettings::~ComponentSettings() {
    clearComponents();
}

void ComponentSettings::clearComponents() {
    // An invalid QVariant removes a dynamic property; this precedes the clear, which may free the
    // flags.
    for (const QSharedPointer<ComponentEntry>& entry : m_components)
        setProperty(entry->name.toLatin1().constData(), QVariant());
    m_components.clear();
}

void ComponentSettings::setApplicationsOs(BindableInteger* value) {
    assignSettingValue(m_applicationsOs, value);
}
