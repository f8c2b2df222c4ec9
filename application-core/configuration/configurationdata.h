#pragma once

#include "configuration/fidgetyitem.h"
#include "configuration/pagerecord.h"

#include <QList>

/// The parsed component catalogue ("updater.xml"): the fidgety items and the pages, in document order.
struct ConfigurationData {
    QList<FidgetyItem> fidgeties;
    QList<PageRecord> pages;
};
