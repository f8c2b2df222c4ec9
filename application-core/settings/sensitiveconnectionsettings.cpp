/*
 * Registers the group's pointer type with Qt when constructed.
 */
#include "settings/sensitiveconnectionsettings.h"

#include "settings/assignsettingvalue.h"

SensitiveConnectionSettings::SensitiveConnectionSettings() {
    qRegisterMetaType<SensitiveConnectionSettings*>();
}
