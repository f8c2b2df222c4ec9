#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

/// The request of one update run, copied by value from the front end to the update-object manager and
/// on to the update processor.
struct LoadingStructures {
    /// Add the entry of the system's own components (the windowed edition always sets it; the console
    /// clears it when component or application lists are given).
    bool addStandardComponents = false;
    /// Index tree number (0, 1 or 2) -> component ids requested through that tree.
    QMap<int, QStringList> trees;
    /// App filter texts to look up in the component catalogue.
    QList<QString> appFilters;
    /// Only products whose catalogue version text contains "AES-256" may satisfy an App filter.
    bool aes256 = false;
};

Q_DECLARE_METATYPE(LoadingStructures)
