#pragma once

#include "configuration/grouprecord.h"

#include <QList>
#include <QString>

/// A page of the product selection.
struct PageRecord {
    QString name;
    QList<GroupRecord> groups;
};
