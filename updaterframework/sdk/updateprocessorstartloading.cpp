// UpdateProcessor::startLoading: the start of an update run, and the engine settings it writes.
#include "updateprocessor.h"

#include "iagreements_processor.h"
#include "ireplivo_agreements.h"
#include "ireplivo_bl_globals.h"
#include "updateprocessorfilters.h"
#include "updateprocessorsettings.h"
#include "updateprocessorsteps.h"
#include "updateprocessorstopevents.h"

#include "reports/ireportsmanager.h"
#include "settings/connectionsettings.h"
#include "settings/downloadingsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/reportsettings.h"
#include "settings/sensitiveconnectionsettings.h"

#include "app_core/task.h"
#include "crypto_utils.h"
#include "rtl/exception_to_result.h"
#include "rtl/struct_meta_info.h"
#include "updater/proxy_settings.h"
#include "updater/report_formatter.h"
#include "updater/universal_update_settings.h"

#include "platform/file_time.h"

#include <QPointer>

#include <algorithm>

namespace {

// One hour in file-time ticks.
constexpr std::uint64_t agreements_send_period = 36000000000ull;
constexpr int agreements_timer_ms = 3600000;
// The value the engine's update task is started with.
constexpr std::uint32_t update_task_start_value = 42;

// Interface I of `object`: a failure raises oru::CheckResultFailedException, a null answer
// oru::CheckFailedException.
template <class I>
oru::objptr_t<I> queryChecked(oru::IObject* object) {
    // Success with a null pointer is tested apart from a failure code, so callers can use the
    // result without a test of their own.
    oru::objptr_t<I> out;
    const oru::ResultCode rc = oru::QueryInterface(object, out);
    if (oru::Failed(rc))
        throw oru::CheckResultFailedException(update_processor::source_unit, __LINE__, rc);
    if (!out)
        throw oru::CheckFailedException(update_processor::source_unit, __LINE__);
    return out;
}

// The engine's protected string of `text`; a failure raises oru::CheckResultFailedException.
void protectInto(oru::IServiceLocator* locator, const QString& text, oru::ProtectedString& out) {
    const oru::ResultCode rc = crypto_utils::MakeProtectedString(locator, text, &out);
    if (oru::Failed(rc))
        throw oru::CheckResultFailedException(update_processor::source_unit, __LINE__, rc);
}

} // namespace

// Prepares and starts one run; a failed UPDATE_PROCESSOR_CHECK throws and ends the start there. As
// m_runUnderWay is raised only just before Start, such a failure leaves it down and the next
// request is let in, but steps already taken, such as the restarted timer or the new weights, are
// not undone.
void UpdateProcessor::startLoading(UpdateObjectMap loadingStructures) {
    oru::IServiceLocator* locator = GetServiceLocator();
    if (m_runUnderWay.load()) {
        update_processor::traceLine(
            locator, oru::trace::level_info,
            "\tRpvo\tstartLoading: an update run is under way, the request is left alone");
        return;
    }

    // 1. to 5. The agreements: registered, sent when the last send is an hour old, the hourly timer.
    oru::objptr_t<IReplivoAgreements> agreements;
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(locator, 0, agreements), "Can't access agreements");
    RegisterAgreementsInfo(agreements.get(), true);
    std::uint64_t stopTime = 0;
    UPDATE_PROCESSOR_CHECK(agreements->GetAgreementManagerTaskStopTime(&stopTime),
                           "Can't get agreement manager task stop time");
    // With a last stop at 10:00, a start at 10:59 sends nothing and one at 11:00 does.
    if (platform::system_time_as_file_time() >= stopTime + agreements_send_period &&
        m_agreementsProcessor.data()) {
        // The send waits for the event loop, and either object may be gone by then: Qt drops the
        // call when the agreements processor, its context object, is destroyed, and the QPointer
        // covers this one.
        const QPointer<UpdateProcessor> self(this);
        QTimer::singleShot(0, m_agreementsProcessor.data(), [self] {
            if (self)
                self->sendAgreementInfo();
        });
    }
    // Starting a running timer restarts it, so the hour counts from this request.
    m_agreementsTimer.start(agreements_timer_ms);
    m_newFormatWarning.store(false);

    // 6. The task's settings, without the filters of the last run.
    oru::objptr_t<oru::IObject> taskObject;
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(locator, updater::universal_update_task_clsid, taskObject),
                           "Getting object failed");
    oru::objptr_t<updater::IUniversalUpdateSettings> taskSettings;
    UPDATE_PROCESSOR_CHECK(oru::QueryInterface(taskObject.get(), taskSettings),
                           "Getting settings iface failed");
    updater::UniversalUpdateSettings settings;
    // The whole record is read first, so that the fields other than the filters go back to the
    // engine unchanged.
    UPDATE_PROCESSOR_CHECK(taskSettings->GetSettings(&settings), "Getting settings failed");
    settings.filters.clear();

    // 7. to 9. The filters and their weights.
    oru::objptr_t<IReplivoBlGlobals> globals;
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(locator, 0, globals), "Can't access bl globals");
    std::uint8_t pcid[pcid_size] = {};
    UPDATE_PROCESSOR_CHECK(globals->GetPcid(pcid), "Can't get pcid");
    update_processor::FilterInput input;
    input.retranslation = update_processor::prepareRetranslationFilter(*m_model);
    input.appText = update_processor::makeAppText(m_language, pcid);
    input.downloadLanguage =
        update_processor::downloadLanguage(m_model->downloadingSettings()->DownloadLocalizations()->value());
    oru::types::vector_t<std::uint32_t> weights;
    // One call fills both lists from loadingStructures: the filters go into the task's settings,
    // the weights to the progress smoother.
    update_processor::buildFilters(
        loadingStructures, input,
        [locator](std::uint32_t structId) { return oru::GetStructMetaInfo(locator, structId); },
        static_cast<oru::IAllocator*>(&m_locator), settings.filters, weights);

    // 10. to 12.
    oru::objptr_t<IProgressSmoother> smoother;
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(locator, 0, smoother), "Smoother getting failed");
    UPDATE_PROCESSOR_CHECK(smoother->SetTasksWeights(&weights), "Task weights not setted");
    UPDATE_PROCESSOR_CHECK(taskSettings->SetSettings(&settings), "Setting settings failed");
    oru::objptr_t<app_core::task_manager::task::ITask> task;
    // The task is asked for under the same class id as the settings object, after SetSettings, so
    // the new filters are handed over before Start.
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(locator, updater::universal_update_task_clsid, task),
                           "Task getting failed");

    // 13. The updater's folders, sources and proxy.
    setUpBackupAndTemp();
    setUpSources();
    // Unlike the two calls before it, this one cannot stop the start: a failure is only reported,
    // and the run goes on with the proxy settings the engine then has.
    setUpProxy();

    // 14. The report of the run, begun before the engine can write to it.
    if (!m_model->reportSettings()->AppendToPreviousFile()->value())
        if (IReportsManager* reportsManager = m_reportsManager.load())
            reportsManager->clearReportFile();
    // Has to follow the clearing above, which would otherwise take the header away with the old
    // contents.
    oru::GetInterface<IReportFormatter>(locator)->PlaceHeader();

    // 15., 16. The start.
    const oru::objptr_t<app_core::task_manager::task::ITaskStopEvents> stopEvents =
        NewTestTaskStopEvents(this);
    // Raised before Start because the stop sink may be called on an engine thread before Start
    // returns; raised afterwards, the flag could mark a run that has already ended.
    m_runUnderWay.store(true);
    const oru::ResultCode rc = task->Start(update_task_start_value, stopEvents.get());
    // Only exactly no_error counts as started, and the flag then stays up when this function
    // returns.
    if (rc == oru::codes::no_error) {
        emit updateStarted();
        return;
    }
    m_runUnderWay.store(false);
    // invalid_state and positive codes such as 1 end the request quietly, with neither
    // updateStarted nor an exception.
    if (rc == oru::codes::invalid_state || rc > 0)
        return;
    UPDATE_PROCESSOR_FAIL(rc, "Task start failed");
}

// Reads the updater's settings, lets edit change the copy and writes the whole copy back, so
// fields that edit leaves alone survive. If edit throws, SetSettings is not reached and the engine
// keeps what it had.
void UpdateProcessor::editUpdaterSettings(void (*edit)(updater::UpdaterSettings&,
                                                       IUpdaterConfigurationModel&)) {
    oru::objptr_t<oru::IObject> updaterObject;
    UPDATE_PROCESSOR_CHECK(oru::GetInterface(GetServiceLocator(), updater::updater_clsid, updaterObject),
                           "Getting object failed");
    oru::objptr_t<updater::IUpdaterSettings> updaterSettings;
    UPDATE_PROCESSOR_CHECK(oru::QueryInterface(updaterObject.get(), updaterSettings),
                           "Getting settings iface failed");
    updater::UpdaterSettings settings;
    UPDATE_PROCESSOR_CHECK(updaterSettings->GetSettings(&settings), "Getting settings failed");
    edit(settings, *m_model);
    UPDATE_PROCESSOR_CHECK(updaterSettings->SetSettings(&settings), "Setting settings failed");
}

void UpdateProcessor::setUpBackupAndTemp() {
    editUpdaterSettings(&update_processor::applyBackupAndTemp);
}

// Reads the settings anew, so the folders written by setUpBackupAndTemp are carried over.
void UpdateProcessor::setUpSources() {
    editUpdaterSettings(&update_processor::applySources);
}

// The throws inside lead to the one handler at the end, so a failed step is reported there and
// does not reach startLoading.
void UpdateProcessor::setUpProxy() noexcept {
    oru::IServiceLocator* locator = GetServiceLocator();
    try {
        oru::objptr_t<updater::IProxySettingsTarget> target;
        const oru::ResultCode rc = oru::GetInterface(locator, 0, target);
        if (oru::Failed(rc))
            throw oru::CheckResultFailedException(update_processor::source_unit, __LINE__, rc);
        if (!target)
            throw oru::CheckFailedException(update_processor::source_unit, __LINE__);
        const oru::objptr_t<updater::IProxySettings> proxy =
            queryChecked<updater::IProxySettings>(target.get());
        // Must be declared before wipe: locals are destroyed in reverse order, so the credentials
        // are overwritten while their strings still exist.
        updater::ProxySettingsRecord record;
        // The engine keeps its own copy; the protected credentials of this one are wiped.
        const struct Wipe {
            updater::ProxySettingsRecord& record;
            // Runs on every way out of the block, also when protecting the password throws after
            // the user name was filled in.
            ~Wipe() {
                std::fill(record.user_name.value.begin(), record.user_name.value.end(), u'\0');
                std::fill(record.password.value.begin(), record.password.value.end(), u'\0');
            }
        } wipe{record};
        update_processor::fillProxyRecord(record, *m_model);
        // Without authentication both credentials stay as the new record has them, since
        // fillProxyRecord does not touch them.
        if (m_model->connectionSettings()->UseAuthenticationProxyServer()->value()) {
            SensitiveConnectionSettings& sensitive = *m_model->sensitiveConnectionSettings();
            protectInto(locator, sensitive.UserNameProxyServer()->value(), record.user_name);
            protectInto(locator, sensitive.PasswordProxyServer()->value(), record.password);
        }
        const oru::ResultCode setRc = proxy->SetProxySettings(&record);
        if (oru::Failed(setRc))
            throw oru::CheckResultFailedException(update_processor::source_unit, __LINE__, setRc);
    } catch (...) {
        // The exception is not passed along, so this call has to stay inside the catch block,
        // where it is still the current one.
        oru::HandleCurrentException(locator, "Failed to setup proxy");
    }
}
