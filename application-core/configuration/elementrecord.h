#pragma once

#include "configuration/updatesitem.h"

#include <QList>
#include <QString>

/// One product of the catalogue: its name (also the key of its selection flag), its version text and
/// its updates items in document order.
struct ElementRecord {
    QString name;
    QString version;
    QList<UpdatesItem> updates;
};
