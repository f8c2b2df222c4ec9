// The update engine as the bridge drives it: a real service locator with the tl_service, protection
// and updater modules loaded by full path from the build tree, and small fakes of the bridge's own
// services (report sinks, stop sink, framework variables, key-value storage, categories, an update
// events subscriber), and the bridge's real signature services over a start folder whose
// Data/TVSROOT/3520p1.cer is the root of an update signing set (tools/tvs_fixture --update-pki).
// Settings, filters and the proxy record are handed over the bridge's way.
#pragma once

#include "app_core/key_value_storage.h"
#include "app_core/task.h"
#include "app_core/task_statistics.h"
#include "app_core/updatable_categories.h"
#include "updater/journal_event_sink.h"
#include "updater/result_event_sink.h"
#include "updater/universal_update_settings.h"
#include "updater/update_events.h"
#include "updater/updater_settings.h"

#include "tvs/itvs_hasher_factory.h"

#include "rtl/environment.h"
#include "rtl/object_impl.h"
#include "rtl/objptr.h"
#include "util/service_locator_impl.h"

#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine_test {

// A locator whose tracer keeps every committed line (or, told to, takes none).
class TestLocator : public oru_helpers::SLocImpl {
public:
    void TakeNoLines() { m_take = false; }
    oru::ResultCode CreateTraceRecord(std::uint32_t level, char** record, std::uint32_t size) override;
    oru::ResultCode CommitTraceRecord(char* record, std::uint32_t length) override;
    std::vector<std::string> Lines();

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    bool m_take = true;
};

// Everything the fakes see, in arrival order, shared by all of them.
struct Journal {
    struct Event {
        std::uint32_t code = 0;
        std::string message;
        std::string parameter;
        std::uint32_t value = 0;
        app_core::task_manager::task::ProgressInfo progress; // the facet's answer at that moment
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Event> events;
    std::vector<std::string> calls; // "publish <n>", "stop <n> <text>", "check <component>", "apply ..."
    std::vector<std::int32_t> published;
    std::optional<app_core::task_manager::task::TaskStopRecord> stop;
    std::vector<updater::UpdateInfo> checked;

    void Call(const std::string& call);
    std::vector<std::string> Texts(); // every event's message and parameter, and every call
};

struct Outcome {
    oru::ResultCode start = 0;
    bool stopped = false; // the stop sink was called
    std::int32_t result = 0;
    std::string text;
};

class EngineHarness {
public:
    struct Options {
        std::string state_file; // the fake key-value storage's file; empty: kept in memory only
        // The data folder (the variable "Data", unless `variables` names it), where the engine keeps
        // its published state; empty: "Data" in the harness's own start folder.
        std::string data_folder;
        bool key_value_storage = true;
        bool categories = true;
        bool refuse_components = false; // the subscriber refuses every component it is asked about
        std::map<std::string, std::string> variables; // framework variables, "BaseFolder" -> path
        // The signing set whose root and revocation container the signature services take; empty:
        // no signature services at all.
        std::string signing_set = UPDATE_PKI_DIR;
        bool revocation_container = true; // Data/tvscrl.rdb is there
        bool refusing_hashers = false;    // the hasher factory the locator finds hands out no hasher
        bool keep_events = true; // false: only failure events are kept, and no trace line (for long runs)
    };
    EngineHarness();
    explicit EngineHarness(const Options& options);
    ~EngineHarness();

    oru::IServiceLocator* Locator();
    Journal& Events() { return m_journal; }
    std::vector<std::string> TraceLines() { return m_locator.Lines(); }

    // The updater's settings (bridge defaults, flags 7) with these sources and folders.
    void SetSources(const std::vector<updater::UpdateSource>& sources);
    void SetFolders(const std::string& base, const std::string& data, const std::string& temp,
                    const std::string& backup);
    void SetConnectionTimeout(std::uint32_t seconds);
    // Stages, in order; the values are copied through the module's descriptions as the bridge does.
    void AddRetranslation(const std::string& index_path, const std::string& destination,
                          const std::string& components); // "": every component
    void AddStandard(const std::string& index_path, const std::string& components);
    void AddTarget();
    void ClearStages();
    // The proxy record the bridge builds; credentials protected through the protection module.
    void SetProxy(std::uint32_t mode, const std::string& address, std::uint16_t port, const std::string& user,
                  const std::string& password, bool proxy_local_addresses);

    // Starts a run; right after a reported run it waits (bounded) for the task to take a new one.
    oru::ResultCode Start();
    oru::ResultCode Stop();
    // Waits for the stop report (at most the time given); `stopped` false when none came.
    Outcome Wait(std::chrono::seconds limit = std::chrono::seconds(120));
    Outcome Run() {
        const oru::ResultCode rc = Start();
        if (oru::Failed(rc))
            return {rc, false, 0, {}};
        return Wait();
    }

    template <class I>
    oru::objptr_t<I> Get(std::uint32_t key = 0) {
        oru::objptr_t<I> out;
        oru::GetInterface(Locator(), key, out);
        return out;
    }

private:
    void Register(oru::clsid_t clsid, const char* module, std::initializer_list<std::uint32_t> iids);
    void RegisterObject(oru::clsid_t clsid, oru::IObject* object, std::initializer_list<std::uint32_t> iids);
    void Update(const std::function<void(updater::UpdaterSettings&)>& change);
    void UpdateTask(const std::function<void(updater::UniversalUpdateSettings&)>& change);

    void SetUpSignatureServices(const Options& options);

    Journal m_journal;
    QTemporaryDir m_start_folder; // the signature services' start folder
    oru::AutoObject<TestLocator> m_locator;
    oru::objptr_t<oru::IObject> m_stop_sink;
    oru::objptr_t<oru::IObject> m_subscriber;
};

// A hasher factory of the signature library (over a locator of its own) for the engine's units.
ITvsHasherFactory& TestHashers();

// Small file helpers.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
// Every regular file below a folder (relative path -> content), symbolic links not followed.
std::map<std::string, std::string> Tree(const std::string& folder);
// Makes a folder refuse changes to its names: immutable for root (who may write anywhere), read-only
// for others; false when the file system cannot. MakeChangeable undoes it.
bool MakeUnchangeable(const std::string& folder);
void MakeChangeable(const std::string& folder);
// Every folder below a folder (relative paths), symbolic links not followed.
std::vector<std::string> Folders(const std::string& folder);
// Relative path -> (inode, mtime in ns) of every regular file below a folder.
std::map<std::string, std::pair<std::uint64_t, std::int64_t>> Stamps(const std::string& folder);

} // namespace engine_test
