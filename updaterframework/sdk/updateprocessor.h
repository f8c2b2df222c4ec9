// UpdateProcessor: the one object through which both editions drive the update engine.
//
// The container builds it once, as the singleton of IUpdateProcessor. Its construction builds the
// private service locator, loads the component modules that "config.osm" in the start folder names,
// registers the bridge's services, gives the engine its default settings, publishes the framework
// variables, sets up the agreements manager and the Orv client and subscribes to the engine's update
// events. startLoading starts a run; the engine reports its end to the run's stop sink, which writes
// the result, the report footer and the end signals; stop stops a run from Qt's global thread pool;
// shutdown flushes the statistics and shuts the locator down.
//
// Threads: construction, startLoading and the slots run on the application thread; the end of a run
// on an engine thread or the pool thread of the stop operation. Signals emitted there reach receivers
// on the application thread queued, in emission order. Model values are written on the model's thread
// only (the end of a run posts its LastUpdate write there, ahead of its signals).
//
// Decisions beyond the plain sequence of steps:
// - A startLoading while a run of this processor is under way (from a successful Start to the end of
//   that run) returns at once with one trace line, no signal and no failure: repeating the steps would
//   clear the running report, reset its new-format warning and replace the weights that the engine
//   threads read.
// - The report header is written before Start (the engine writes report lines from its threads as soon
//   as it has started, and a fast run could otherwise end before the header); a start that is refused
//   leaves a header without footer.
// - shutdown and the destructor first wait for the stop operation and for the agreements sends still
//   on Qt's global pool, so nothing runs on a shut-down locator.
#pragma once

#include "updateprocessor/iupdateprocessor.h"
#include "updateprocessorlocator.h"

#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"

#include "qplimbpointer.h"

#include "updater/component_filter.h"
#include "updater/update_events.h"
#include "updater/updater_settings.h"

#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "rtl/string.h"

#include <QFuture>
#include <QMetaObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>

class IReportsManager;
class ILocalizationManager;
class IUpdaterConfigurationModel;
class QPlimbContainer;
struct IReplivoAgreements;

namespace licensing::agreements {
struct IAgreementsManager;
} // namespace licensing::agreements

namespace licensing_init {
class IAgreementsProcessor;
} // namespace licensing_init

class UpdateProcessor : public IUpdateProcessor {
    Q_OBJECT

public:
    using LocatorImpl = UpdateProcessorLocator;

    // Throws ArgumentException "container" or "model", oru::SystemException with the failed step's code
    // and text, std::runtime_error "Failed to init timer", and whatever the container's resolve, the
    // manifest reader and the set-up steps raise. A failed construction leaves nothing behind: what was
    // built is destroyed in reverse order, the locator (and with it the modules) last.
    Q_INVOKABLE UpdateProcessor(IUpdaterConfigurationModel* model, QPlimbContainer* container,
                                IReportsManager* reportsManager, ILocalizationManager* localizationManager);
    ~UpdateProcessor() override;

    BindableInteger* percentValue() override;
    BindableInteger* eventValue() override;
    BindableInteger* speedValue() override;
    BindableString* fileNameValue() override;
    void emitShedulerChanged() override;
    void registerAgreementsInfo() override;
    void emitUpdateFinished(int result) override;

    // The end of a run: LastUpdate (posted to the model's thread), the result text to the report, the
    // result key, the footer, updateFinished(). Called by the run's stop sink on an engine thread and by
    // the stop operation. Throws what the locator and the reports manager raise.
    void finishUpdate(std::int32_t result, const QString& text);

    // Hands the "Eula" and "Orv" facts to the agreements manager when its facts differ (forced: the
    // discovery settings also when they do not); never raises: a failure emits
    // registerAgreementsInfoFailed() and is traced (licensing_init::RegisterAgreementsInfo).
    void RegisterAgreementsInfo(IReplivoAgreements* agreements, bool force);

    // The result texts of a run's end.
    static QString resultText(std::int32_t result, const QString& taskText, bool newFormatWarning);

signals:
    void updateStarted();
    void updateFinished();
    void updateFinished(int res);
    void updateFinishedWithError(QString);
    void changePercent(int);
    void shedulerChanged();
    void registerAgreementsInfoFailed();
    void updateJournalEvent(QString);

public slots:
    void stop() override;
    void startLoading(UpdateObjectMap loadingStructures) override;
    void setTrpcLastUpdateDate(uint date) override;
    uint getTrpcLastUpdateDate() override;
    void setAgreementManagerTaskStopTime() override;
    void shutdown() override;
    void setNewFormatDetectionWarning() override;
    oru::IServiceLocator* GetServiceLocator() override;

private:
    // The update-events source and the subscribed sink; the destruction unsubscribes.
    struct UpdateEventsSubscription {
        oru::objptr_t<updater::IUpdateEventsSource> source;
        oru::objptr_t<updater::IUpdateEvents> cookie;

        UpdateEventsSubscription() = default;
        UpdateEventsSubscription(const UpdateEventsSubscription&) = delete;
        UpdateEventsSubscription& operator=(const UpdateEventsSubscription&) = delete;
        ~UpdateEventsSubscription() { unsubscribe(); }

        // 0x80000067 when a source is held already; else the locator's or the source's failure, or 0.
        oru::ResultCode subscribe(oru::IServiceLocator* locator, updater::IUpdateEvents* sink) noexcept;
        void unsubscribe() noexcept;
    };

    void setUpEnvironment(const oru::wstring_t& root);
    // Reads the updater's settings, edits them from the model and writes them back.
    void editUpdaterSettings(void (*edit)(updater::UpdaterSettings&, IUpdaterConfigurationModel&));
    void setUpBackupAndTemp();
    void setUpSources();
    void setUpProxy() noexcept;
    // One agreements send on the pool, unless the processor is shut down or the agreements processor gone.
    void sendAgreementInfo();
    void runStopOperation();
    oru::ResultCode flushOrvStatistics(oru::IServiceLocator* locator);
    void waitForPoolWork();

    oru::AutoObject<LocatorImpl> m_locator;
    oru::objptr_t<licensing::agreements::IAgreementsManager> m_agreementsManager;
    oru::objptr_t<updater::IUpdateEvents> m_eventsSubscriber;
    UpdateEventsSubscription m_eventsSubscription;
    QTimer m_agreementsTimer;
    BindableInteger m_percent;
    BindableInteger m_eventValue;
    BindableInteger m_speed;
    BindableString m_fileName;
    QPlimbContainer* m_container;
    IUpdaterConfigurationModel* m_model;
    QPlimbPointer<licensing_init::IAgreementsProcessor> m_agreementsProcessor;
    QMetaObject::Connection m_timerConnection;
    QMetaObject::Connection m_agreementsConnection;
    QFuture<void> m_stopFuture;
    // Set by the report adapter on an engine thread, read at the end of the run.
    std::atomic<bool> m_newFormatWarning{false};
    QString m_language;

    // Taken at construction, for the end of a run on the engine's threads and for the tracer; null
    // once the reports manager is gone (the container may destroy it before the processor).
    std::atomic<IReportsManager*> m_reportsManager{nullptr};
    // From a Start that answered 0 (raised just before it) to the end of that run.
    std::atomic<bool> m_runUnderWay{false};
    // After shutdown, the slots and timers that reach the locator do nothing.
    bool m_shutDown = false;
};
