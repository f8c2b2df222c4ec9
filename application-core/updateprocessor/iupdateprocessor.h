#pragma once

#include "updateobjects/updateobject.h"

#include <QObject>
#include <QString>

#include <cstdint>

class BindableInteger;
class BindableString;

namespace oru {
struct IServiceLocator;
} // namespace oru

/// The driver of update runs (the update framework bridge implements it; the container holds one
/// instance). Its signals may come from the engine's threads; receivers on the GUI thread get them
/// queued.
///
/// The virtual operations come in this order: the four progress values, startLoading, stop, shutdown,
/// emitShedulerChanged, the last-update date's setter and getter, setAgreementManagerTaskStopTime,
/// registerAgreementsInfo, setNewFormatDetectionWarning, emitUpdateFinished, GetServiceLocator.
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

public:
    /// Overall progress of the run in percent (written by the report adapter). The four value objects
    /// live as long as the processor and belong to its thread.
    virtual BindableInteger* percentValue() = 0;
    /// The value of the engine's last event 104.
    virtual BindableInteger* eventValue() = 0;
    /// The download speed.
    virtual BindableInteger* speedValue() = 0;
    /// The file being downloaded.
    virtual BindableString* fileNameValue() = 0;

public slots:
    /// Starts an update run with the download request that the update-object manager built (the map from
    /// update-index file to download entries), not with the front end's LoadingStructures input.
    virtual void startLoading(UpdateObjectMap loadingStructures) = 0;
    /// Stops the running update.
    virtual void stop() = 0;
    /// Called once before the container is torn down: flushes the statistics and shuts the private
    /// locator down.
    virtual void shutdown() = 0;

public:
    /// Emits shedulerChanged().
    virtual void emitShedulerChanged() = 0;

public slots:
    /// Stores the date of the last configuration update (seconds since 1970) in the persisted record.
    virtual void setTrpcLastUpdateDate(uint date) = 0;
    virtual uint getTrpcLastUpdateDate() = 0;
    /// Records the current time as the agreements task's stop time.
    virtual void setAgreementManagerTaskStopTime() = 0;

public:
    /// Hands the recorded agreement facts to the agreements manager (unforced).
    virtual void registerAgreementsInfo() = 0;

public slots:
    /// The run's final text becomes the new-bases warning. Safe to call from any thread.
    virtual void setNewFormatDetectionWarning() = 0;

public:
    /// Emits updateFinished(int) with the value. Safe to call from any thread.
    virtual void emitUpdateFinished(int result) = 0;

public slots:
    /// The private service locator of the update engine.
    virtual oru::IServiceLocator* GetServiceLocator() = 0;

protected:
    IUpdateProcessor() = default;
};
