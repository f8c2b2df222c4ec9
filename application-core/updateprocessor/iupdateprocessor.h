#pragma once

#include "updateobjects/updateobject.h"

#include <QObject>
#include <QString>

/// The driver of update runs (the update framework bridge implements it; the container holds one
/// instance). Its signals may come from the engine's threads; receivers on the GUI thread get them
/// queued.
///
/// Only the operations that the application core and the front ends need so far are declared here; the
/// bridge adds the rest of its interface.
class IUpdateProcessor : public QObject {
    Q_OBJECT
signals:
    void updateStarted();
    /// A run has ended; the schedule's LastUpdate holds its end time.
    void updateFinished();
    /// A run has ended with this result code (the console's exit code).
    void updateFinished(int result);
    /// The result key of the run that ended (the result text with blanks replaced by "_").
    void updateFinishedWithError(QString result);
    void changePercent(int percent);
    /// The schedule has changed.
    void shedulerChanged();
    void registerAgreementsInfoFailed();
    void updateJournalEvent(QString text);

public slots:
    /// Stops the running update.
    virtual void stop() = 0;
    /// Starts an update run with the download request that the update-object manager built (the map from
    /// update-index file to download entries), not with the front end's LoadingStructures input.
    virtual void startLoading(UpdateObjectMap loadingStructures) = 0;

protected:
    IUpdateProcessor() = default;
};
