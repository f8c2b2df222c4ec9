/*
 * Builds the edition's icon from its resource path at each call.
 */
#include "shared/editionicon.h"

#include <QString>

QIcon editionIcon() {
    return QIcon(QString::fromLatin1(editionIconPath));
}
