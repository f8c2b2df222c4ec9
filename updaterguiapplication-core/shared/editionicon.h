#pragma once

#include <QIcon>

/// The edition's icon in the resources: the icon of every window and message box, and the tray's still
/// icon.
constexpr char editionIconPath[] = ":/Icons/UPD_Images/ico_update_16.png";

/// The icon of editionIconPath.
QIcon editionIcon();
