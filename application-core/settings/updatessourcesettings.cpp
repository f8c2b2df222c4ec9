/*
 * Registers the group's pointer type on construction and routes assignment into the existing
 * member, whose address stays fixed.
 */
#include "settings/updatessourcesettings.h"

#include "settings/assignsettingvalue.h"

UpdatesSourceSettings::UpdatesSourceSettings() {
    qRegisterMetaType<UpdatesSourceSettings*>();
}

void UpdatesSourceSettings::setSourceTlabServer(BindableBool* value) {
    assignSettingValue(m_sourceTlabServer, value);
}
