#pragma once

#include "updateobjects/loadingstructures.h"
#include "updateobjects/updateobject.h"

#include <QObject>

/// Turns one update run's request and the current settings model into the download request: the map
/// from update-index file to download entries. A front end resolves a fresh manager for every run.
class IUpdateObjectManager : public QObject {
    Q_OBJECT
public:
    /// Throws std::runtime_error "Unsupported index type" for a requested tree other than 0, 1 and 2.
    virtual UpdateObjectMap build(LoadingStructures request) = 0;

protected:
    IUpdateObjectManager() = default;
};
