#include "update_run.h"

#include "content_check.h"
#include "credentials.h"
#include "destination_folder.h"
#include "file_placement.h"
#include "filter_text.h"
#include "folder_variables.h"
#include "held_index.h"
#include "http_options.h"
#include "index_path.h"
#include "index_signature.h"
#include "publication.h"
#include "published_state.h"
#include "run_report.h"
#include "staging.h"
#include "state_store.h"
#include "update_index.h"
#include "update_source.h"

#include "app_core/key_value_storage.h"
#include "app_core/updatable_categories.h"
#include "updater/result_event_sink.h"

#include "tvs/itvs_hasher_factory.h"
#include "tvs/itvs_service.h"

#include "rtl/exception_to_result.h"
#include "rtl/service_locator.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace updater_engine {

namespace {

// How a stage ended; the failures carry the run's result codes.
enum class StageResult {
    up_to_date,
    published,
    damaged,
    source_unavailable,
    destination_unavailable,
    cancelled
};

std::int32_t CodeOf(StageResult result) {
    switch (result) {
    case StageResult::damaged:
        return updater::run_result_files_damaged;
    case StageResult::source_unavailable:
        return updater::run_result_source_unavailable;
    case StageResult::destination_unavailable:
        return updater::run_result_destination_unavailable;
    case StageResult::published:
        return updater::run_result_published;
    default:
        return updater::run_result_up_to_date;
    }
}

bool IsFailure(StageResult result) {
    return result == StageResult::damaged || result == StageResult::source_unavailable ||
           result == StageResult::destination_unavailable;
}

StageResult FromFetch(FetchStatus status) {
    switch (status) {
    case FetchStatus::ok:
        return StageResult::up_to_date;
    case FetchStatus::too_large:
        return StageResult::damaged;
    case FetchStatus::sink_failed:
        return StageResult::destination_unavailable;
    case FetchStatus::cancelled:
        return StageResult::cancelled;
    default:
        return StageResult::source_unavailable;
    }
}

// The product's components the standard stage installs, with their files and the settings folder
// they go to.
struct OwnComponent {
    const char* name;
    std::vector<std::string> files;
    oru::wstring_t updater::UpdaterSettings::*folder;
};

const std::vector<OwnComponent>& OwnComponents() {
    static const std::vector<OwnComponent> components = {
        {"TRPC", {"updater.xml", "locale_products.ini"}, &updater::UpdaterSettings::base_folder},
        {"TVSCRL", {"tvscrl.rdb"}, &updater::UpdaterSettings::data_folder},
    };
    return components;
}

constexpr const char* self_update_component = "Updater";

unsigned FetchThreads(std::size_t files) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>({files, cores, 8}));
}

std::string RealFolder(const std::string& folder) {
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
}

// One file to fetch into a staged file.
struct FetchItem {
    const IndexEntry* entry;
    std::string target; // relative to the destination
    std::string staged; // its path in the staging folder, once fetched
};

// Whether what a walk found where a file of the mirror belongs keeps the stage from going on: a link
// or a file on the way, a folder in the file's place, or a folder that cannot be opened.
bool Refuses(const Lookup& lookup) {
    return lookup.Blocked() || lookup.found == Lookup::Found::folder;
}

constexpr const char* older_index_text =
    "The update index is refused: it is older than the index already published";

// Counts the bytes into the run's progress on their way into the staged file, and stops taking them
// once another file of the stage has failed.
class ProgressSink final : public ByteSink {
public:
    ProgressSink(StagedFile& file, RunProgress& progress, const std::atomic<bool>& failed)
        : m_file(file)
        , m_progress(progress)
        , m_failed(failed) {}
    bool Write(const char* data, std::size_t size) override {
        if (m_failed.load(std::memory_order_relaxed) || !m_file.Write(data, size))
            return false;
        m_progress.AddBytes(size);
        return true;
    }

private:
    StagedFile& m_file;
    RunProgress& m_progress;
    const std::atomic<bool>& m_failed;
};

class Run {
public:
    Run(oru::IServiceLocator* locator, const RunInput& input, RunProgress& progress,
        const std::atomic<bool>& cancel)
        : m_locator(locator)
        , m_input(input)
        , m_progress(progress)
        , m_cancel(cancel)
        , m_report(locator, &progress) {}

    RunOutcome Execute();

private:
    std::int32_t RunSources();
    StageResult RunStages(UpdateSourceReader& source);
    StageResult Retranslation(UpdateSourceReader& source, std::uint32_t stage,
                              const updater::ComponentFilter& filter,
                              const updater::RetranslationFilterValue& value);
    // The components of the retranslation stage and of every later one that names the same index
    // and destination folder (those are marked as done with it); nothing: every component.
    std::optional<std::set<std::string>> MergeStages(std::uint32_t stage, const std::string& index_path,
                                                     const std::string& destination);
    StageResult Standard(UpdateSourceReader& source, const updater::ComponentFilter& filter,
                         const updater::StandardFilterValue& value);
    StageResult InstallComponent(UpdateSourceReader& source, const OwnComponent& component,
                                 const std::vector<const IndexEntry*>& entries, const std::string& index_path,
                                 const UpdateIndex& index, const Digest& index_digest);

    // The stage's index, fetched and parsed; `*result` says how a failure ends the stage.
    bool FetchIndex(UpdateSourceReader& source, const std::string& index_path, bool missing_is_failure,
                    std::string* content, UpdateIndex* index, StageResult* result);
    // The destination folder made, opened and locked (once per run); null (reported) when it cannot be
    // had.
    DestinationFolder* OpenDestination(const std::optional<std::string>& folder);
    // Settles what a killed run left in each existing destination a stage names (the product's folders
    // for a standard stage), each under its lock for that while, before any source is asked.
    void SettleInterrupted();
    // Its staging folder, after what an interrupted run left there was finished or undone.
    std::optional<Staging> OpenStaging(const DestinationFolder& destination);
    // Makes the staging folder; false (reported) when it cannot be made.
    bool MakeStaging(Staging& staging, const DestinationFolder& destination);
    StageResult FetchAll(UpdateSourceReader& source, const Staging& staging, std::vector<FetchItem>& items);
    // The index's text is let go of once it is staged (or found published already).
    StageResult PublishTree(UpdateSourceReader& source, const DestinationFolder& destination,
                            const std::string& index_path, std::string& index_content,
                            const UpdateIndex& index, const std::vector<const IndexEntry*>& entries);
    // Fails the stage for what a walk met where the mirror's file or folder belongs.
    StageResult Blocked(const Lookup& lookup);
    // Keeps the state of an applied publication before it is committed (a changed state only): false,
    // with the publication undone and reported, when it cannot be kept.
    bool SaveBeforeCommit(const DestinationFolder& destination, const std::string& index, bool changed,
                          const PublishedState& next, Publication& publication, Staging& staging);
    PublicationReport PublicationReporter();
    std::vector<std::string> ProductComponents();
    bool Cancelled() const { return m_cancel.load(); }

    oru::IServiceLocator* m_locator;
    const RunInput& m_input;
    RunProgress& m_progress;
    const std::atomic<bool>& m_cancel;
    RunReporter m_report;
    oru::objptr_t<app_core::component::IKeyValueStorage> m_storage;
    // The signature services: indexes are verified by the one, every file is hashed by the other.
    oru::objptr_t<ITvsService> m_signatures;
    oru::objptr_t<ITvsHasherFactory> m_hashers;
    StateStore m_store;
    std::shared_ptr<HttpOptions> m_http;
    std::shared_ptr<HttpOptions> m_http_direct;
    // The destinations this run writes to, by real path, each locked while the run lasts.
    std::map<std::string, DestinationFolder> m_destinations;
    std::optional<std::string> m_temp_folder;
    // Per destination, every path a stage of this run lists, so that no later stage removes it.
    // Decision: kept as the paths' hashes (a few bytes a path instead of its copy); two paths of one hash
    // can only keep a file that only a previous index listed from being removed.
    std::map<std::string, std::unordered_set<std::size_t>> m_claimed;
    // Retranslation stages published with an earlier stage of the same index and destination.
    std::set<std::uint32_t> m_merged;
};

RunOutcome Run::Execute() {
    m_progress.BeginRun(static_cast<std::uint32_t>(m_input.task.filters.size()));
    oru::GetInterface(m_locator, 0, m_storage);
    oru::GetInterface(m_locator, 0, m_signatures);
    oru::GetInterface(m_locator, 0, m_hashers);
    m_store = StateStore(ExpandFolder(m_locator, u"%Data%"), m_hashers.get(), m_storage.get());
    if (!m_store.Keeps())
        m_report.Trace(oru::trace::level_info,
                       "no data folder for the published state: published files are hashed every run");
    m_temp_folder = ExpandFolder(m_locator, m_input.updater.temp_folder);
    if (m_temp_folder && !MakeFolders(*m_temp_folder))
        m_temp_folder.reset();

    SettleInterrupted();
    const std::int32_t result = RunSources();
    m_store.Finish();
    m_progress.EndRun();
    RunOutcome outcome;
    outcome.cancelled = Cancelled();
    outcome.result = result;
    outcome.text = ResultText(result);
    return outcome;
}

std::int32_t Run::RunSources() {
    const updater::ProxySettingsRecord& proxy = m_input.proxy;
    m_http = std::make_shared<HttpOptions>();
    m_http->connect_timeout_seconds = m_input.updater.connection_timeout;
    // Decision: a transfer counts as stalled after the connection time-out without a byte (60 s
    // when no time-out is set).
    m_http->stall_seconds = m_input.updater.connection_timeout ? m_input.updater.connection_timeout : 60;
    m_http_direct = std::make_shared<HttpOptions>();
    m_http_direct->connect_timeout_seconds = m_http->connect_timeout_seconds;
    m_http_direct->stall_seconds = m_http->stall_seconds;
    m_http->proxy_mode = proxy.mode;
    m_http->proxy_address = ToUtf8(proxy.address);
    m_http->proxy_port = proxy.port;
    m_http->proxy_local_addresses = proxy.proxy_local_addresses != 0;
    if (proxy.mode != updater::proxy_mode_none && !proxy.user_name.value.empty()) {
        if (oru::Failed(UnprotectCredential(m_locator, proxy.user_name, &m_http->proxy_user)) ||
            oru::Failed(UnprotectCredential(m_locator, proxy.password, &m_http->proxy_password))) {
            m_http->proxy_user.clear();
            m_http->proxy_password.clear();
            m_report.Failure("The proxy credentials cannot be read; the proxy is used without them");
        }
    }

    std::int32_t result = updater::run_result_source_unavailable;
    const auto& sources = m_input.updater.sources;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (Cancelled())
            return result;
        const updater::UpdateSource& source = sources[s];
        if (source.kind != updater::source_kind_custom) {
            m_report.Notice("An update source of kind " + std::to_string(source.kind) +
                            " has no address on this system; skipped");
            continue;
        }
        const std::string location = ToUtf8(source.location);
        if (location.empty()) {
            m_report.Notice("An update source without an address; skipped");
            continue;
        }
        std::string error;
        std::unique_ptr<UpdateSourceReader> reader =
            OpenUpdateSource(location, source.use_proxy ? m_http : m_http_direct, &m_cancel, &error);
        if (!reader) {
            m_report.Failure(error);
            continue;
        }
        m_report.Notice("Update source", location);
        const StageResult stages = RunStages(*reader);
        if (stages == StageResult::cancelled)
            return result;
        result = CodeOf(stages);
        if (stages != StageResult::source_unavailable)
            return result;
    }
    return result;
}

StageResult Run::RunStages(UpdateSourceReader& source) {
    std::optional<StageResult> first_failure;
    bool published = false;
    const auto& filters = m_input.task.filters;
    for (std::uint32_t i = 0; i < filters.size(); ++i) {
        if (Cancelled())
            return StageResult::cancelled;
        m_progress.BeginStage(i);
        const updater::ComponentFilter& filter = filters[i];
        StageResult result = StageResult::up_to_date;
        switch (filter.ValueStructId()) {
        case updater::retranslation_filter_value_struct_id:
            result =
                Retranslation(source, i, filter,
                              *static_cast<const updater::RetranslationFilterValue*>(filter.value.get()));
            break;
        case updater::standard_filter_value_struct_id:
            result = Standard(source, filter,
                              *static_cast<const updater::StandardFilterValue*>(filter.value.get()));
            break;
        case updater::target_filter_value_struct_id:
            break; // a target stage has nothing to fetch
        default:
            m_report.Notice("A stage without a filter this engine knows; skipped", ToUtf8(filter.index_path));
            break;
        }
        if (result == StageResult::cancelled || result == StageResult::source_unavailable)
            return result;
        // The stage's events reach the sink while it is the stage the progress tells of.
        m_report.Flush();
        m_progress.EndStage();
        if (IsFailure(result) && !first_failure)
            first_failure = result;
        published = published || result == StageResult::published;
    }
    // The last event of the run carries its whole progress.
    m_progress.EndRun();
    m_report.Notice("Every stage of the update is done");
    if (first_failure)
        return *first_failure;
    return published ? StageResult::published : StageResult::up_to_date;
}

bool Run::FetchIndex(UpdateSourceReader& source, const std::string& index_path, bool missing_is_failure,
                     std::string* content, UpdateIndex* index, StageResult* result) {
    if (!IsSafeRelativePath(index_path)) {
        m_report.Failure("The stage's index path is not a safe relative path; the index is refused");
        *result = StageResult::damaged;
        return false;
    }
    const FetchResult fetched = source.FetchIndex(index_path, max_index_size, content);
    if (fetched.status == FetchStatus::not_found && !missing_is_failure) {
        m_report.Notice("The update index is missing; skipped", index_path);
        *result = StageResult::up_to_date;
        return false;
    }
    if (fetched.status != FetchStatus::ok) {
        if (fetched.status == FetchStatus::too_large)
            m_report.Failure("The update index is larger than 64 MiB", index_path);
        else if (fetched.status != FetchStatus::cancelled)
            m_report.Failure(fetched.error);
        *result = FromFetch(fetched.status);
        return false;
    }
    // Nothing of an index is read before its signature is verified, and then only the signed part.
    IndexVerdict verdict = VerifyIndexSignature(m_signatures.get(), *content);
    if (verdict.trusted && (!m_hashers || !CanHash(*m_hashers)))
        verdict = {false, 0, "no hasher of the signature services is available for its files"};
    if (!verdict.trusted) {
        m_report.Failure("The update index is refused: " + verdict.reason, index_path);
        *result = StageResult::damaged;
        return false;
    }
    IndexParseResult parsed = ParseUpdateIndex(content->data(), verdict.signed_size);
    if (parsed.status == IndexStatus::newer_format) {
        m_report.NewerFormat(index_path, parsed.index.format);
        *result = StageResult::up_to_date;
        return false;
    }
    if (parsed.status != IndexStatus::ok) {
        m_report.Failure("The update index is refused: " + parsed.error, index_path);
        *result = StageResult::damaged;
        return false;
    }
    *index = std::move(parsed.index);
    return true;
}

DestinationFolder* Run::OpenDestination(const std::optional<std::string>& folder) {
    if (!folder) {
        m_report.Failure("A destination folder is not set or cannot be expanded");
        return nullptr;
    }
    if (!MakeFolders(*folder)) {
        m_report.Failure("The destination folder cannot be made", *folder);
        return nullptr;
    }
    const std::string real = RealFolder(*folder);
    const auto open = m_destinations.find(real);
    if (open != m_destinations.end())
        return &open->second;
    std::optional<DestinationFolder> destination = DestinationFolder::Open(real);
    if (!destination) {
        m_report.Failure("The destination folder cannot be opened", real);
        return nullptr;
    }
    if (!destination->TryLock()) {
        m_report.Failure("Another run is publishing into the destination folder", real);
        return nullptr;
    }
    return &m_destinations.emplace(real, std::move(*destination)).first->second;
}

void Run::SettleInterrupted() {
    std::vector<std::optional<std::string>> folders;
    for (const updater::ComponentFilter& filter : m_input.task.filters) {
        if (filter.ValueStructId() == updater::retranslation_filter_value_struct_id)
            folders.push_back(ExpandFolder(
                m_locator,
                static_cast<const updater::RetranslationFilterValue*>(filter.value.get())->destination));
        else if (filter.ValueStructId() == updater::standard_filter_value_struct_id)
            for (const OwnComponent& component : OwnComponents())
                folders.push_back(ExpandFolder(m_locator, m_input.updater.*component.folder));
    }
    const PublicationReport report = PublicationReporter();
    std::set<std::string> settled;
    for (const std::optional<std::string>& folder : folders) {
        // A folder that is not there holds nothing to settle, and is not made for it. One that another
        // run holds is that run's to settle; a stage that needs it reports it.
        const std::string real = folder ? RealFolder(*folder) : std::string();
        if (real.empty() || !settled.insert(real).second)
            continue;
        std::optional<DestinationFolder> destination = DestinationFolder::Open(real);
        if (!destination || !destination->TryLock())
            continue;
        // Decision: the lock goes with the folder once it is settled, as before: a run whose source
        // cannot be reached keeps no other run from the destination. What must be kept stays, and the
        // stage that would publish into the destination fails on it again.
        Staging::Open(*destination, m_temp_folder.value_or(std::string()),
                      [&](int left) { return FinishInterruptedPublication(*destination, left, report); });
    }
}

PublicationReport Run::PublicationReporter() {
    return [this](bool failure, const std::string& text, const std::string& path) {
        if (failure)
            m_report.Failure(text, path);
        else
            m_report.Notice(text, path);
    };
}

std::optional<Staging> Run::OpenStaging(const DestinationFolder& destination) {
    const PublicationReport report = PublicationReporter();
    std::optional<Staging> staging =
        Staging::Open(destination, m_temp_folder.value_or(std::string()),
                      [&](int left) { return FinishInterruptedPublication(destination, left, report); });
    if (!staging)
        m_report.Failure("No staging folder can be made for the destination folder", destination.Path());
    return staging;
}

bool Run::MakeStaging(Staging& staging, const DestinationFolder& destination) {
    if (!staging.Make()) {
        m_report.Failure("No staging folder can be made for the destination folder", destination.Path());
        return false;
    }
    if (staging.TempPlaceTaken())
        m_report.Notice("The temporary folder holds a staging folder of another user or one that others may "
                        "change; it is left alone, and the files are staged in the destination folder",
                        m_temp_folder.value_or(std::string()) + "/" + staging.TempPlaceName());
    return true;
}

StageResult Run::Blocked(const Lookup& lookup) {
    m_report.Failure(lookup.Reason(), lookup.at);
    return StageResult::destination_unavailable;
}

// The new state reaches the disk before the commit mark: once a publication can be finished, no run
// after a kill (or a power loss) finds the record of the version it replaced, which would take that
// older version's index again. A publication whose state cannot be kept is undone: it would leave the
// destination without its record of what it holds. Nothing published, a failed write only costs the
// next run the hashing of the files.
bool Run::SaveBeforeCommit(const DestinationFolder& destination, const std::string& index, bool changed,
                           const PublishedState& next, Publication& publication, Staging& staging) {
    if (!m_store.Keeps() || !changed || m_store.Save(destination.Path(), index, next))
        return true;
    if (publication.Empty()) {
        m_report.Trace(oru::trace::level_error, "the published state cannot be saved in the data folder");
        return true;
    }
    m_report.Failure("The published state cannot be saved in the data folder", destination.Path());
    const bool restored = publication.Undo(PublicationReporter());
    if (!restored)
        staging.Keep();
    m_report.Failure(restored ? "Nothing of the update is published; the destination folder is as it was"
                              : "Not all earlier files can be put back now; the next run tries again",
                     destination.Path());
    return false;
}

// Each fetching thread stages its files in a folder of its own in the staging folder ("t<n>/<i>"):
// making a file holds its folder's lock while the file system finds it an inode, which threads that
// share one folder would wait for in turn.
StageResult Run::FetchAll(UpdateSourceReader& source, const Staging& staging, std::vector<FetchItem>& items) {
    m_progress.AddFilesToFetch(static_cast<std::uint32_t>(items.size()));
    if (items.empty())
        return StageResult::up_to_date;

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex lock;
    StageResult failure = StageResult::up_to_date;
    const auto fail = [&](StageResult result, const std::string& message, const std::string& path) {
        std::lock_guard<std::mutex> guard(lock);
        if (!failed.exchange(true)) {
            failure = result;
            if (result != StageResult::cancelled)
                m_report.Failure(message, path);
        }
    };
    const auto work = [&](unsigned thread) {
        ContentHasher hasher(*m_hashers); // before any file: none is made when no hasher can be had
        const std::string folder = "t" + std::to_string(thread);
        UniqueFd folder_fd;
        for (;;) {
            const std::size_t i = next++;
            if (failed.load())
                return;
            if (i >= items.size()) {
                // The names of the thread's files reach the disk with its folder (their data did
                // with each file).
                if (folder_fd.Valid() && ::fsync(folder_fd.Get()) != 0)
                    fail(StageResult::destination_unavailable, "Cannot sync the staged files", {});
                return;
            }
            const IndexEntry& entry = *items[i].entry;
            m_report.FileStarted(entry.path);
            if (!folder_fd.Valid() && ::mkdirat(staging.Fd(), folder.c_str(), 0700) == 0)
                folder_fd = UniqueFd(
                    ::openat(staging.Fd(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder_fd.Valid()) {
                fail(StageResult::destination_unavailable, "Cannot write the staged copy of", entry.path);
                return;
            }
            const std::string name = std::to_string(i);
            items[i].staged = folder + "/" + name;
            StagedFile file(folder_fd.Get(), name, entry.size, hasher);
            if (!file.IsOpen()) {
                fail(StageResult::destination_unavailable, "Cannot write the staged copy of", entry.path);
                return;
            }
            ProgressSink sink(file, m_progress, failed);
            const FetchResult fetched = source.FetchFile(entry.path, entry.size, sink);
            if (fetched.status != FetchStatus::ok) {
                if (!failed.load()) // a refused write after another file failed is not a failure of its own
                    fail(FromFetch(fetched.status), fetched.error, {});
                return;
            }
            if (!file.Finish()) {
                fail(StageResult::destination_unavailable, "Cannot write the staged copy of", entry.path);
                return;
            }
            if (!ContentMatches(entry.size, entry.digest, file.Size(), file.FinalDigest())) {
                fail(StageResult::damaged, "The file does not match the index (size or digest)", entry.path);
                return;
            }
            m_progress.FileDone();
            m_report.FileDone(entry.path, static_cast<std::uint32_t>(i + 1));
        }
    };
    // An exception (no hasher to be had, no memory) fails the stage instead of ending the process from
    // a fetching thread.
    const auto guarded = [&](unsigned thread) {
        try {
            work(thread);
        } catch (...) {
            fail(StageResult::damaged, "A file cannot be fetched and checked", {});
        }
    };
    const unsigned threads = FetchThreads(items.size());
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(guarded, t);
    guarded(0);
    for (std::thread& helper : helpers)
        helper.join();
    if (Cancelled())
        return StageResult::cancelled;
    return failed.load() ? failure : StageResult::up_to_date;
}

StageResult Run::Retranslation(UpdateSourceReader& source, std::uint32_t stage,
                               const updater::ComponentFilter& filter,
                               const updater::RetranslationFilterValue& value) {
    const std::string index_path = ToUtf8(filter.index_path);
    if (m_merged.count(stage)) {
        m_report.Notice("The stage's index and destination folder were published with an earlier stage",
                        index_path);
        return StageResult::up_to_date;
    }
    std::string content;
    UpdateIndex index;
    StageResult result = StageResult::up_to_date;
    if (!FetchIndex(source, index_path, true, &content, &index, &result))
        return result;
    DestinationFolder* destination = OpenDestination(ExpandFolder(m_locator, value.destination));
    if (!destination)
        return StageResult::destination_unavailable;

    const std::optional<std::set<std::string>> components =
        MergeStages(stage, index_path, destination->Path());
    std::vector<const IndexEntry*> selected;
    for (const IndexEntry& entry : index.entries)
        if (!components || components->count(entry.component))
            selected.push_back(&entry);
    return PublishTree(source, *destination, index_path, content, index, selected);
}

// Request entries of one index often share a destination folder (a product's components and the
// index's shared ones come as entries of their own). They are one publication: published one after
// the other, the first would put the index in place before the other's files and remove the files
// only the other lists, and each would overwrite the other's published state. So the first such
// stage publishes the components of all of them, verified together, the index last.
std::optional<std::set<std::string>> Run::MergeStages(std::uint32_t stage, const std::string& index_path,
                                                      const std::string& destination) {
    std::optional<std::set<std::string>> all = std::set<std::string>();
    const auto add = [&](const oru::wstring_t& text) {
        const std::optional<std::vector<std::string>> ids = ComponentIds(ToUtf8(text));
        if (!ids)
            all.reset();
        else if (all)
            all->insert(ids->begin(), ids->end());
    };
    const auto& filters = m_input.task.filters;
    add(static_cast<const updater::RetranslationFilterValue*>(filters[stage].value.get())->text);
    for (std::uint32_t j = stage + 1; j < filters.size(); ++j) {
        if (filters[j].ValueStructId() != updater::retranslation_filter_value_struct_id ||
            ToUtf8(filters[j].index_path) != index_path)
            continue;
        const auto& value = *static_cast<const updater::RetranslationFilterValue*>(filters[j].value.get());
        const std::optional<std::string> folder = ExpandFolder(m_locator, value.destination);
        if (!folder || RealFolder(*folder) != destination)
            continue;
        m_merged.insert(j);
        add(value.text);
    }
    return all;
}

StageResult Run::PublishTree(UpdateSourceReader& source, const DestinationFolder& destination,
                             const std::string& index_path, std::string& index_content,
                             const UpdateIndex& index, const std::vector<const IndexEntry*>& entries) {
    for (const IndexEntry* entry : entries)
        if (entry->path == index_path) {
            m_report.Failure("The update index lists itself", index_path);
            return StageResult::damaged;
        }
    std::optional<Staging> staging = OpenStaging(destination);
    if (!staging)
        return StageResult::destination_unavailable;
    PublishedState previous = m_store.Load(destination.Path(), index_path);
    const auto record_of = [&](const std::string& path) -> const PublishedFile* {
        const auto it = previous.files.find(path);
        return it == previous.files.end() ? nullptr : &it->second;
    };
    // The index is hashed once: not at all when the published copy is still the recorded file and
    // holds these very bytes.
    std::optional<Digest> hashed_index =
        RecordedDigest(destination, index_path, record_of(index_path), index_content);
    if (!hashed_index)
        hashed_index = DigestOf(*m_hashers, index_content.data(), index_content.size());
    if (!hashed_index) {
        m_report.Failure("The update index cannot be hashed", index_path);
        return StageResult::damaged;
    }
    const Digest index_digest = *hashed_index;
    if (TakesBack(previous, destination, index.published, index_digest) ||
        HeldIndexTakesBack(m_signatures.get(), destination, index_path, previous, index.published,
                           index_content)) {
        m_report.Failure(older_index_text, index_path);
        return StageResult::damaged;
    }

    // What is up to date, what is to be fetched, and what only the previous index listed: all looked at
    // before anything is fetched. A record that still holds moves from the previous state into the next
    // (no copy); the record of any other listed path goes, so that what remains of the previous state
    // is what the index no longer lists.
    PublishedState next;
    next.published = index.published;
    next.index_digest = index_digest;
    next.files.reserve(entries.size() + 1);
    bool state_changed = previous.published != next.published || previous.index_digest != index_digest;
    const auto take = [&](const std::string& path, const FileStamp& stamp, const Digest& digest) {
        auto record = previous.files.extract(path);
        if (record && record.mapped() == PublishedFile{stamp, digest}) {
            next.files.insert(std::move(record));
            return;
        }
        next.files[path] = {stamp, digest};
        state_changed = true;
    };
    std::vector<FetchItem> items;
    std::uint64_t bytes = 0, up_to_date = 0;
    for (const IndexEntry* entry : entries) {
        FileStamp stamp;
        Lookup lookup;
        bytes += entry->size;
        if (HoldsContent(*m_hashers, destination, entry->path, record_of(entry->path), entry->size,
                         entry->digest, &stamp, &lookup)) {
            take(entry->path, stamp, entry->digest);
            up_to_date += entry->size;
        } else if (Refuses(lookup)) {
            return Blocked(lookup);
        } else {
            items.push_back({entry, entry->path, {}});
            previous.files.erase(entry->path);
        }
    }
    m_progress.AddStageBytes(bytes);
    m_progress.CountDone(up_to_date);
    FileStamp index_stamp;
    Lookup index_lookup;
    const bool index_current = HoldsContent(*m_hashers, destination, index_path, record_of(index_path),
                                            index_content.size(), index_digest, &index_stamp, &index_lookup);
    if (index_current)
        take(index_path, index_stamp, index_digest);
    else if (Refuses(index_lookup))
        return Blocked(index_lookup);
    else
        previous.files.erase(index_path);
    state_changed = state_changed || !items.empty() || !index_current || !previous.files.empty();
    std::unordered_set<std::size_t>& claimed = m_claimed[destination.Path()];
    const std::hash<std::string_view> hash;
    std::vector<std::string> stale;
    for (const auto& [path, file] : previous.files) {
        if (claimed.count(hash(path)))
            continue;
        const Lookup lookup = destination.Find(path);
        if (lookup.Blocked())
            return Blocked(lookup);
        if (lookup.found == Lookup::Found::file)
            stale.push_back(path);
    }

    if ((!items.empty() || !index_current || !stale.empty()) && !MakeStaging(*staging, destination))
        return StageResult::destination_unavailable;
    const std::string staged_index = staging->NewFileName();
    if (!index_current && !WriteNewFile(staging->Fd(), staged_index, index_content)) {
        m_report.Failure("Cannot write the staged copy of", index_path);
        return StageResult::destination_unavailable;
    }
    std::string().swap(index_content);
    const StageResult fetched = FetchAll(source, *staging, items);
    if (fetched != StageResult::up_to_date)
        return fetched; // nothing is published; the staging folder goes with `staging`
    if (Cancelled())
        return StageResult::cancelled;

    // Publishing: the files, then the index, as one step; then what only the previous index listed goes.
    Publication publication(destination, staging->Fd());
    for (const FetchItem& item : items)
        publication.Place(item.staged, item.target);
    if (!index_current)
        publication.Place(staged_index, index_path);
    for (const std::string& path : stale)
        publication.RemoveWhenCommitted(path);
    if (!publication.Empty()) {
        Lookup failure;
        if (!publication.Prepare(&failure)) {
            m_report.Failure("Cannot write the publication's journal into the staging folder",
                             destination.Path());
            return StageResult::destination_unavailable;
        }
        if (!SyncStaging(staging->Fd())) {
            m_report.Failure("Cannot sync the staged files", destination.Path());
            return StageResult::destination_unavailable;
        }
        if (!publication.Apply(&failure, PublicationReporter())) {
            m_report.Failure(failure.Reason(), failure.at);
            if (publication.Restored()) {
                m_report.Failure("Nothing of the update is published; the destination folder is as it was",
                                 destination.Path());
            } else {
                // The files kept aside stay where the next run finds them and puts them back.
                staging->Keep();
                m_report.Failure("Not all earlier files can be put back now; the next run tries again",
                                 destination.Path());
            }
            return StageResult::destination_unavailable;
        }
    }
    for (const FetchItem& item : items)
        if (const std::optional<FileStamp> stamp = StampOf(destination, item.target))
            next.files[item.target] = {*stamp, item.entry->digest};
    if (!index_current)
        if (const std::optional<FileStamp> stamp = StampOf(destination, index_path))
            next.files[index_path] = {*stamp, index_digest};
    // Until the removals are made, the record keeps the files to be removed: a publication undone after
    // a kill would otherwise leave them where no later run removes them.
    PublishedState committing;
    if (!stale.empty()) {
        committing = next;
        for (const std::string& path : stale)
            committing.files[path] = previous.files.at(path);
    }
    if (!SaveBeforeCommit(destination, index_path, state_changed, stale.empty() ? next : committing,
                          publication, *staging))
        return StageResult::destination_unavailable;
    const std::size_t removed = publication.Empty() ? 0 : publication.Commit();
    // A file that could not be removed stays in the record saved above, so that a later run removes it.
    if (!stale.empty() && removed == stale.size() && m_store.Keeps() &&
        !m_store.Save(destination.Path(), index_path, next))
        m_report.Trace(oru::trace::level_error, "the published state cannot be saved in the data folder");
    claimed.insert(hash(index_path));
    for (const IndexEntry* entry : entries)
        claimed.insert(hash(entry->path));
    const bool changed = !items.empty() || !index_current || removed > 0;
    if (changed)
        m_report.Notice("Published " + std::to_string(items.size()) + " files and removed " +
                            std::to_string(removed) + " in",
                        destination.Path());
    return changed ? StageResult::published : StageResult::up_to_date;
}

std::vector<std::string> Run::ProductComponents() {
    std::vector<std::string> names;
    oru::objptr_t<app_core::service_manager::IUpdatableCategoriesInfoProvider> provider;
    if (oru::Failed(oru::GetInterface(m_locator, 0, provider)))
        return names;
    oru::types::vector_t<app_core::service_manager::UpdatableCategory> categories;
    provider->GetCategories(&categories); // what was appended before a failure still counts
    for (const auto& category : categories)
        for (const oru::string_t& component : category.components) {
            std::string name(component.data(), component.size());
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    return names;
}

StageResult Run::Standard(UpdateSourceReader& source, const updater::ComponentFilter& filter,
                          const updater::StandardFilterValue& value) {
    const std::string index_path = ToUtf8(filter.index_path);
    std::string content;
    UpdateIndex index;
    StageResult result = StageResult::up_to_date;
    if (!FetchIndex(source, index_path, false, &content, &index, &result))
        return result;
    const std::vector<std::string> product = ProductComponents();
    if (product.empty()) {
        m_report.Notice("No updatable categories are known; the product's own components are skipped");
        return StageResult::up_to_date;
    }
    const std::optional<Digest> index_digest = DigestOf(*m_hashers, content.data(), content.size());
    if (!index_digest) {
        m_report.Failure("The update index cannot be hashed", index_path);
        return StageResult::damaged;
    }
    const std::optional<std::vector<std::string>> requested = ComponentIds(ToUtf8(value.text));
    std::vector<std::pair<const OwnComponent*, std::vector<const IndexEntry*>>> installs;
    std::uint64_t bytes = 0;
    for (const std::string& name : product) {
        if (requested && std::find(requested->begin(), requested->end(), name) == requested->end())
            continue;
        if (name == self_update_component) {
            m_report.Notice("The component is not updated by this engine; skipped", name);
            continue;
        }
        const auto own = std::find_if(OwnComponents().begin(), OwnComponents().end(),
                                      [&](const OwnComponent& c) { return name == c.name; });
        if (own == OwnComponents().end()) {
            m_report.Notice("The component is not installed by this engine; skipped", name);
            continue;
        }
        std::vector<const IndexEntry*> entries;
        for (const std::string& file : own->files)
            for (const IndexEntry& entry : index.entries)
                if (entry.component == name && FileNameOf(entry.path) == file) {
                    entries.push_back(&entry);
                    break;
                }
        if (entries.empty())
            continue;
        for (const IndexEntry* entry : entries)
            bytes += entry->size;
        installs.emplace_back(&*own, std::move(entries));
    }
    m_progress.AddStageBytes(bytes);
    std::optional<StageResult> first_failure;
    bool published = false;
    for (const auto& [own, entries] : installs) {
        const StageResult installed =
            InstallComponent(source, *own, entries, index_path, index, *index_digest);
        if (installed == StageResult::cancelled || installed == StageResult::source_unavailable)
            return installed;
        if (IsFailure(installed) && !first_failure)
            first_failure = installed;
        published = published || installed == StageResult::published;
    }
    if (first_failure)
        return *first_failure;
    return published ? StageResult::published : StageResult::up_to_date;
}

StageResult Run::InstallComponent(UpdateSourceReader& source, const OwnComponent& component,
                                  const std::vector<const IndexEntry*>& entries,
                                  const std::string& index_path, const UpdateIndex& index,
                                  const Digest& index_digest) {
    DestinationFolder* destination =
        OpenDestination(ExpandFolder(m_locator, m_input.updater.*component.folder));
    if (!destination)
        return StageResult::destination_unavailable;
    std::optional<Staging> staging = OpenStaging(*destination);
    if (!staging)
        return StageResult::destination_unavailable;
    const std::string state_index = index_path + "\n" + component.name;
    const PublishedState previous = m_store.Load(destination->Path(), state_index);
    if (TakesBack(previous, *destination, index.published, index_digest)) {
        m_report.Failure(older_index_text, index_path);
        return StageResult::damaged;
    }

    PublishedState next;
    next.published = index.published;
    next.index_digest = index_digest;
    std::vector<FetchItem> items;
    for (const IndexEntry* entry : entries) {
        const std::string name(FileNameOf(entry->path));
        const auto record = previous.files.find(name);
        FileStamp stamp;
        Lookup lookup;
        if (HoldsContent(*m_hashers, *destination, name,
                         record == previous.files.end() ? nullptr : &record->second, entry->size,
                         entry->digest, &stamp, &lookup)) {
            next.files[name] = {stamp, entry->digest};
            m_progress.CountDone(entry->size);
        } else if (Refuses(lookup)) {
            return Blocked(lookup);
        } else {
            items.push_back({entry, name, {}});
        }
    }
    if (!items.empty() && !MakeStaging(*staging, *destination))
        return StageResult::destination_unavailable;
    const StageResult fetched = FetchAll(source, *staging, items);
    if (fetched != StageResult::up_to_date)
        return fetched;
    if (items.empty()) {
        if (m_store.Keeps() && !(next == previous))
            m_store.Save(destination->Path(), state_index, next);
        return StageResult::up_to_date;
    }
    if (Cancelled())
        return StageResult::cancelled;

    // The old copies go to the backup folder first.
    std::optional<DestinationFolder> backup;
    for (const FetchItem& item : items) {
        Lookup lookup;
        const UniqueFd old_copy = destination->OpenFile(item.target, &lookup);
        if (!old_copy.Valid())
            continue;
        if (!backup) {
            const std::optional<std::string> folder = ExpandFolder(m_locator, m_input.updater.backup_folder);
            if (folder && MakeFolders(*folder))
                backup = DestinationFolder::Open(*folder);
        }
        if (!backup || !CopyIntoFolder(old_copy.Get(), *backup, item.target)) {
            m_report.Failure(
                "The old copy cannot be saved in the backup folder; the component is not installed",
                item.target);
            return StageResult::destination_unavailable;
        }
    }
    Publication publication(*destination, staging->Fd());
    for (const FetchItem& item : items)
        publication.Place(item.staged, item.target);
    Lookup failure;
    if (!publication.Prepare(&failure)) {
        m_report.Failure("Cannot write the publication's journal into the staging folder",
                         destination->Path());
        return StageResult::destination_unavailable;
    }
    if (!SyncStaging(staging->Fd())) {
        m_report.Failure("Cannot sync the staged files", destination->Path());
        return StageResult::destination_unavailable;
    }
    if (!publication.Apply(&failure, PublicationReporter())) {
        m_report.Failure(failure.Reason(), failure.at);
        if (!publication.Restored())
            staging->Keep();
        m_report.Failure(publication.Restored()
                             ? "The component's files cannot be put into place; its old files are back"
                             : "The component's files cannot be put into place; not all its old files can be "
                               "put back now, the next run tries again",
                         component.name);
        return StageResult::destination_unavailable;
    }

    updater::UpdateInfo info;
    info.component = FromUtf8(component.name);
    for (const IndexEntry* entry : entries) {
        updater::FileInfo file;
        const std::string name(FileNameOf(entry->path));
        file.filename = FromUtf8(name);
        file.path = FromUtf8(destination->Path() + "/");
        file.status =
            std::any_of(items.begin(), items.end(), [&](const FetchItem& i) { return i.target == name; }) ? 1
                                                                                                          : 0;
        info.files.push_back(file);
    }
    bool accepted = true;
    m_report.Flush(); // the report tells what came before the subscribers are asked
    for (const auto& subscriber : m_input.subscribers) {
        if (!accepted)
            break;
        try {
            accepted = !oru::Failed(subscriber->CheckInstalledComponent(&info));
        } catch (...) {
            accepted = false;
        }
    }
    if (!accepted) {
        const bool restored = publication.Undo(PublicationReporter());
        if (!restored)
            staging->Keep();
        m_report.Failure(restored
                             ? "The component was refused; its old files are back"
                             : "The component was refused; not all its old files can be put back now, the "
                               "next run tries again",
                         component.name);
        return StageResult::damaged;
    }
    for (const FetchItem& item : items)
        if (const std::optional<FileStamp> stamp = StampOf(*destination, item.target))
            next.files[item.target] = {*stamp, item.entry->digest};
    if (!SaveBeforeCommit(*destination, state_index, !(next == previous), next, publication, *staging))
        return StageResult::destination_unavailable;
    publication.Commit();
    for (const auto& subscriber : m_input.subscribers) {
        try {
            subscriber->ApplyInstalledComponent(&info);
        } catch (...) {
            // A subscriber's failure to apply is its own; the files stay.
        }
    }
    m_report.Notice("Installed the component", component.name);
    return StageResult::published;
}

} // namespace

std::string ResultText(std::int32_t result) {
    switch (result) {
    case updater::run_result_published:
        return "Retranslation successful";
    case updater::run_result_up_to_date:
        return "All files are up-to-date";
    case updater::run_result_files_damaged:
        return "Update files are damaged";
    case updater::run_result_source_unavailable:
        return "Update source is not available";
    case updater::run_result_destination_unavailable:
        return "Destination folder is not available";
    default:
        return "Unexpected error";
    }
}

RunOutcome ExecuteRun(oru::IServiceLocator* locator, const RunInput& input, RunProgress& progress,
                      const std::atomic<bool>& cancel) noexcept {
    try {
        Run run(locator, input, progress, cancel);
        return run.Execute();
    } catch (...) {
        RunOutcome outcome;
        outcome.cancelled = cancel.load();
        outcome.result = oru::CurrentExceptionToResult();
        outcome.text = ResultText(outcome.result);
        progress.EndRun();
        return outcome;
    }
}

} // namespace updater_engine
