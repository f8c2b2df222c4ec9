/*
 * Registers the group's pointer type with Qt at each construction.
 */
#include "settings/downloadingsettings.h"

#include "settings/assignsettingvalue.h"

DownloadingSettings::DownloadingSettings() {
    qRegisterMetaType<DownloadingSettings*>();
}
