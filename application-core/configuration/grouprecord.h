#pragma once

#include "configuration/elementrecord.h"

#include <QList>
#include <QString>

/// A group of products on a catalogue page.
struct GroupRecord {
    QString name;
    QList<ElementRecord> elements;
};
