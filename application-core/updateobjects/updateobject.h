#pragma once

#include <QMultiMap>
#include <QString>

/// One download entry of an update run's request.
struct UpdateObject {
    /// Component ids joined by ";".
    QString components;
    /// App filter text for the engine (empty but for the "SUPD" entry).
    QString filters;
    /// 0 the standard components, 1 components of an index, 2 the entry without index text.
    int type = 0;
    /// Relative weight of the entry.
    int weight = 0;
};

/// Update-index file (relative to the update source) -> its download entries. One index file can carry
/// several entries; for equal keys the most recently inserted entry comes first.
///
/// Decision: Qt 5.15 keeps several values under one key in QMultiMap (a QMap whose insert() adds
/// rather than replaces); it is used here in place of QMap's deprecated multi-insert.
using UpdateObjectMap = QMultiMap<QString, UpdateObject>;
