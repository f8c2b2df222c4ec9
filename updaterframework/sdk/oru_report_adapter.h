// OruReportAdapter: the update engine's way back into the application (class 0xcef65d2a). The engine
// sends it journal events and the run's numeric result; the update processor gives it the stage
// weights before a start and frames each run's report with a header and a footer. It turns them into
// report lines for IReportsManager and into the processor's progress values and calls.
//
// Threads: the engine calls it on its own threads, but the container and Qt objects belong to the
// application thread. So the adapter resolves the reports manager and the processor only on the
// container's thread (the reports manager at construction when it can, both at SetTasksWeights, which
// the processor calls before every start; a resolve of the processor at construction would recurse,
// the adapter being made inside the processor's own construction) and keeps them guarded
// (QPointer). It writes the processor's four values through queued calls on the processor's thread,
// so receivers get every notification in emission order and before the end signals the processor
// emits later; it calls the reports manager, which locks, directly, and setNewFormatDetectionWarning
// and emitUpdateFinished, which are safe from any thread.
//
// Progress of an event: with the weights w[0..n-1], their sum W, the stage i and the task's progress
// p, percent = (100 * (w[0] + ... + w[i-1]) + w[i] * max(0, p - 100 * i / n)) / W, computed in 64
// bits and kept within 0..100 (the 32-bit form wraps for large weights and turns negative when p lags
// behind the stage's start). A stage at or behind n fails with std::out_of_range; a non-empty list
// whose weights sum to 0 leaves the percent as it was.
//
// The count starts at 0: the creator adds the first reference.
#pragma once

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/vector.h"
#include "updater/journal_event_sink.h"
#include "updater/report_formatter.h"
#include "updater/result_event_sink.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

class IReportsManager;
class IUpdateProcessor;
class QPlimbContainer;

class OruReportAdapter : public oru::CompositeServiceStrategyHelper,
                         public updater::ILegacyJournalEventSink,
                         public updater::ITlshellResultEventSink,
                         public IReportFormatter,
                         public IProgressSmoother {
public:
    using interfaces = oru::interface_list<updater::ILegacyJournalEventSink, updater::ITlshellResultEventSink,
                                           IReportFormatter, IProgressSmoother>;
    static constexpr std::int32_t initial_references = 0;

    // Takes the locator's allocator, tracer and the locator (throws oru::GetInterfaceException); the
    // container is not counted and must outlive the adapter.
    OruReportAdapter(oru::IServiceLocator* locator, QPlimbContainer* container);

    oru::ResultCode OnJournalEvent(const updater::JournalEvent* event) override;
    oru::ResultCode Publish(const std::int32_t* result) override;
    oru::ResultCode PlaceHeader() override;
    oru::ResultCode PlaceFooter() override;
    oru::ResultCode SetTasksWeights(const oru::types::vector_t<std::uint32_t>* weights) override;

    // The percent of stage `stage` at task progress `progress`; nothing when the weights sum to 0.
    // Throws std::out_of_range "oru::vector_t::at()" for a stage at or behind the weights' count.
    static std::optional<int> Percent(const oru::types::vector_t<std::uint32_t>& weights, std::uint32_t stage,
                                      std::uint32_t progress);
    // The file name of an event's path: the part after the last "\" or "/", or after a leading drive
    // "X:"; the whole text when there is none.
    static QString FileNameOf(const QString& path);

protected:
    ~OruReportAdapter();

private:
    void HandleJournalEvent(const updater::JournalEvent& event);
    void PlaceFrame(const char* what);
    bool OnApplicationThread() const;
    // Resolves what is missing, on the application thread only.
    void ResolveMissing();
    // The object, resolved when missing on the application thread; throws oru::SystemException
    // 0x8000006a with `missing` when it is not there.
    template <class T>
    T* Resolved(QPointer<T>& pointer, const char16_t* missing);
    IReportsManager* ReportsManager();
    IUpdateProcessor* Processor();

    QPlimbContainer* m_container;
    oru::types::vector_t<std::uint32_t> m_weights;
    std::mutex m_lock; // guards the two pointers
    QPointer<IReportsManager> m_reportsManager;
    QPointer<IUpdateProcessor> m_processor;
};
