#pragma once

#include "settings/bindablebool.h"

#include <QString>

/// One catalogue product held by ComponentSettings, shared through a reference-counted pointer: the
/// element, group and page names and the chosen-flag that the product's dynamic property points to.
struct ComponentEntry {
    QString name;          ///< element name (= dynamic property name)
    QString group;         ///< name of the catalogue group that holds the element
    QString page;          ///< name of the catalogue page that holds the group
    BindableBool selected; ///< whether the product is chosen for mirroring (false when new)
};
