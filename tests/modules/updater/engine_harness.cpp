/*
 * Loads the real updater modules into a service locator, surrounds them with fakes of the services
 * they call, runs the update task and records what it reports. Construction registers the classes
 * and fakes, then the default settings, and finally subscribes to the updater's events. The Set
 * and Add methods then read, change and write back the settings; Start hands the task the stop
 * sink, and Wait blocks until that sink has stored a result. The report, stop and subscriber fakes
 * share one Journal, guarded by its lock, whose condition variable wakes Wait. The free functions
 * at the end read, write and compare folder contents and can make a folder refuse changes.
 */
#include "engine_harness.h"

#include "crypto_utils.h"
#include "tvs_services.h"
#include "tvs_trusted_root_provider.h"
#include "update_pki.h"

#include "updater/proxy_settings.h"
#include "updater/update_info.h"

#include "rtl/struct_meta_info.h"
#include "rtl/text_conversion.h"
#include "util/constructor_caller.h"
#include "util/module_factory.h"
#include "util/service_registration.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace engine_test {

namespace {

// Set-up failures end the harness's construction (a test then fails, the driver exits).
void Require(bool ok, const std::string& what) {
    // Reports by exception, so a step that fails leaves no half-prepared harness to be used
    // further; the text names the failed step.
    if (!ok)
        throw std::runtime_error("engine harness: " + what);
}

using app_core::task_manager::task::ITask;
using app_core::task_manager::task::ITaskStatistics;
using app_core::task_manager::task::ITaskStopEvents;
using app_core::task_manager::task::ProgressInfo;
using app_core::task_manager::task::TaskStopRecord;

// Goes by the length and not by a terminator, so an empty text gives an empty string.
std::string Utf8(const oru::wstring_t& text) {
    oru::string_t out;
    oru::AppendUtf8(out, text.data(), text.size());
    return std::string(out.data(), out.size());
}

oru::wstring_t Wide(const std::string& text) {
    oru::wstring_t out;
    oru::FromUtf8(text.data(), text.size(), out);
    return out;
}

// "libx.so" becomes "libx". The path must hold at least three characters, since a shorter one
// would make the size wrap round and the resize throw.
oru::wstring_t ModuleName(const char* path) {
    std::string name = path;
    name.resize(name.size() - 3); // without ".so"
    return Wide(name);
}

// The bridge's report adapter as far as the engine sees it: it writes down each event together with
// the task's progress at that moment, and each published result.
class FakeReportSink : public updater::ILegacyJournalEventSink, public updater::ITlshellResultEventSink {
public:
    using interfaces =
        oru::interface_list<updater::ILegacyJournalEventSink, updater::ITlshellResultEventSink>;
    // Both pointers are borrowed: the journal and the locator must stay alive for as long as the
    // engine can still reach this sink.
    FakeReportSink(Journal* journal, oru::IServiceLocator* locator, bool keep_all)
        : m_journal(journal)
        , m_locator(locator)
        , m_keep_all(keep_all) {}

    // Copies the event's texts into the journal as UTF-8, so nothing recorded depends on the event
    // after the call returns.
    oru::ResultCode OnJournalEvent(const updater::JournalEvent* event) override {
        if (!event)
            return oru::codes::invalid_argument;
        // With keep_all off, events of any code but 2 are accepted and dropped here, before a text
        // is converted or the task is looked up.
        if (!m_keep_all && event->code != 2)
            return oru::codes::no_error;
        Journal::Event recorded;
        recorded.code = event->code;
        recorded.message = Utf8(event->message);
        recorded.parameter = Utf8(event->parameter);
        recorded.value = event->value;
        // The task is looked up afresh for each recorded event. If it or its statistics cannot be
        // had, the event is still recorded and its progress keeps the initial values.
        oru::objptr_t<ITask> task;
        oru::objptr_t<ITaskStatistics> statistics;
        if (!oru::Failed(oru::GetInterface(m_locator, updater::universal_update_task_clsid, task)) &&
            !oru::Failed(oru::QueryInterface(task.get(), statistics)))
            statistics->GetProgressInfo(&recorded.progress);
        // The lock is taken only after the task has been asked for its progress, so no call into
        // the engine is made while the journal is locked.
        std::lock_guard<std::mutex> guard(m_journal->lock);
        m_journal->events.push_back(std::move(recorded));
        return oru::codes::no_error;
    }
    // The result is kept twice: as a number in published, and as text in calls, where its place
    // shows whether it came before or after a stop, check or apply call. A result of 0 gives
    // "publish 0".
    oru::ResultCode Publish(const std::int32_t* result) override {
        if (!result)
            return oru::codes::invalid_argument;
        std::lock_guard<std::mutex> guard(m_journal->lock);
        m_journal->published.push_back(*result);
        m_journal->calls.push_back("publish " + std::to_string(*result));
        return oru::codes::no_error;
    }

protected:
    ~FakeReportSink() = default;

private:
    Journal* m_journal;
    oru::IServiceLocator* m_locator; // outlives the sink
    bool m_keep_all;
};

// Start passes this sink to the task directly, so it is not registered with the locator. Its one
// report is what ends a Wait.
class FakeStopSink : public ITaskStopEvents {
public:
    using interfaces = oru::interface_list<ITaskStopEvents>;
    explicit FakeStopSink(Journal* journal)
        : m_journal(journal) {}
    // The record is copied under the lock before the waiters are woken, so Wait finds a complete
    // result. The waiter can go on before this method has returned to the task, which is why Start
    // may have to retry.
    oru::ResultCode OnStop(const TaskStopRecord* record) override {
        std::lock_guard<std::mutex> guard(m_journal->lock);
        m_journal->stop = *record;
        m_journal->calls.push_back("stop " + std::to_string(record->result) + " " + Utf8(record->text));
        m_journal->changed.notify_all();
        return oru::codes::no_error;
    }

protected:
    ~FakeStopSink() = default;

private:
    Journal* m_journal;
};

// The bridge's framework variables: "%Name%" (ASCII case ignored) replaced by its value; an unknown
// name fails.
class FakeEnvironment : public oru::IEnvironment {
public:
    using interfaces = oru::interface_list<oru::IEnvironment>;
    // Names are folded to lower case here and again at each lookup, so both sides meet. Of two
    // names that differ only in case, the later in map order wins: with "Data" and "data" given,
    // the value of "data" stays.
    explicit FakeEnvironment(std::map<std::string, std::string> variables) {
        for (auto& [name, value] : variables)
            m_variables[Lower(name)] = value;
    }
    // With Data set to /tmp/x, "%Data%/temp" gives "/tmp/x/temp". Inserted values are not expanded
    // again. A percent sign without a partner is an invalid argument, and "%%" looks up the empty
    // name. The output is touched only once the whole text has been expanded, so a failure leaves
    // it as it was.
    oru::ResultCode ExpandVariables(const char16_t* text, oru::wstring_t* out) override {
        if (!text || !out)
            return oru::codes::invalid_argument;
        const std::string in = Utf8(oru::wstring_t(text));
        std::string result;
        for (std::size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '%') {
                result.push_back(in[i]);
                continue;
            }
            const std::size_t end = in.find('%', i + 1);
            if (end == std::string::npos)
                return oru::codes::invalid_argument;
            const auto it = m_variables.find(Lower(in.substr(i + 1, end - i - 1)));
            if (it == m_variables.end())
                return oru::codes::not_found;
            result += it->second;
            // Moves to the closing percent sign; the loop's own increment then steps past it, so
            // it is not taken for the start of another name.
            i = end;
        }
        // Appends to what the caller already holds and does not replace it, so a caller that wants
        // only the expanded text must pass an empty string.
        out->append(Wide(result));
        return oru::codes::no_error;
    }

protected:
    ~FakeEnvironment() = default;

private:
    // Folds A to Z by hand, which does not depend on the locale and leaves the bytes of longer
    // UTF-8 characters alone.
    static std::string Lower(std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }
    std::map<std::string, std::string> m_variables;
};

// The bridge's key-value storage over a map, written to a file at each Flush when it has one.
class FakeKeyValueStorage : public app_core::component::IKeyValueStorage {
public:
    using interfaces = oru::interface_list<app_core::component::IKeyValueStorage>;
    // Reads the layout that Flush writes: two 32-bit lengths in the machine's byte order, then the
    // key's bytes and the value's. Key "ab" with value "xyz" takes 8 + 2 + 3 = 13 bytes. A file
    // that does not exist yet fails the first read, and the storage starts empty. Without a file
    // name nothing is loaded.
    explicit FakeKeyValueStorage(std::string file)
        : m_file(std::move(file)) {
        if (m_file.empty())
            return;
        std::ifstream in(m_file, std::ios::binary);
        std::uint32_t sizes[2];
        while (in.read(reinterpret_cast<char*>(sizes), sizeof sizes)) {
            std::string key(sizes[0], '\0'), value(sizes[1], '\0');
            in.read(key.data(), sizes[0]);
            in.read(value.data(), sizes[1]);
            m_values[key] = value;
        }
    }
    // Keys are compared as raw bytes, so they may contain zeros. A found value replaces the
    // caller's vector; a missing key leaves it unchanged.
    oru::ResultCode GetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                             oru::types::vector_t<std::uint8_t>* value) override {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_values.find(std::string(key_first, key_last));
        if (it == m_values.end())
            return oru::codes::not_found;
        value->assign(it->second.begin(), it->second.end());
        return oru::codes::no_error;
    }
    // Changes the map alone; the file keeps its old content until Flush, so a value set after the
    // last Flush is lost with the object. An existing key is overwritten.
    oru::ResultCode SetValue(const std::uint8_t* key_first, const std::uint8_t* key_last,
                             const std::uint8_t* value_first, const std::uint8_t* value_last) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_values[std::string(key_first, key_last)] = std::string(value_first, value_last);
        return oru::codes::no_error;
    }
    // Removing a key that is not there answers not_found, which lets a caller tell it from a real
    // removal.
    oru::ResultCode RemoveValue(const std::uint8_t* key_first, const std::uint8_t* key_last) override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_values.erase(std::string(key_first, key_last)) ? oru::codes::no_error
                                                                : oru::codes::not_found;
    }
    // Writes the whole map each time, not just what has changed, and holds the lock throughout, so
    // the file shows one consistent state. Without a file it succeeds and does nothing.
    oru::ResultCode Flush() override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_file.empty())
            return oru::codes::no_error;
        // The new content goes into a neighbouring file that is then renamed over the old one. A
        // run that ends in the middle of writing so leaves the previous state readable.
        const std::string temporary = m_file + ".new";
        {
            // The stream lives in its own block so that it is closed, and its buffer written out,
            // before the rename below.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            for (const auto& [key, value] : m_values) {
                const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(key.size()),
                                                static_cast<std::uint32_t>(value.size())};
                out.write(reinterpret_cast<const char*>(sizes), sizeof sizes);
                out << key << value;
            }
        }
        return std::rename(temporary.c_str(), m_file.c_str()) == 0 ? oru::codes::no_error
                                                                   : oru::codes::access_denied;
    }

protected:
    ~FakeKeyValueStorage() = default;

private:
    std::string m_file;
    std::mutex m_lock;
    std::map<std::string, std::string> m_values;
};

// A fixed answer for the service that lists updatable categories; it is registered only when the
// options ask for it.
class FakeCategories : public app_core::service_manager::IUpdatableCategoriesInfoProvider {
public:
    using interfaces = oru::interface_list<app_core::service_manager::IUpdatableCategoriesInfoProvider>;
    oru::ResultCode
    GetCategories(oru::types::vector_t<app_core::service_manager::UpdatableCategory>* out) override {
        // Gives three categories, each holding one component of the same name, and adds them
        // behind whatever the caller's vector already contains.
        for (const char* name : {"Updater", "TVSCRL", "TRPC"}) {
            app_core::service_manager::UpdatableCategory category;
            category.name = oru::string_t(name);
            category.components.push_back(oru::string_t(name));
            out->push_back(category);
        }
        return oru::codes::no_error;
    }

protected:
    ~FakeCategories() = default;
};

// A hasher factory that has none to hand out (as when memory runs out).
class RefusingHasherFactory : public ITvsHasherFactory {
public:
    using interfaces = oru::interface_list<ITvsHasherFactory>;
    // Fails before any object is made and leaves the output pointer untouched.
    oru::ResultCode CreateHasher(TvsHashAlgorithm, ITvsHasher**) override {
        return oru::codes::out_of_memory;
    }

protected:
    ~RefusingHasherFactory() = default;
};

// Stands at the receiving end of the updater's component events. It notes each call in the journal
// and can be told to refuse the check step.
class FakeSubscriber : public updater::IUpdateEvents {
public:
    using interfaces = oru::interface_list<updater::IUpdateEvents>;
    FakeSubscriber(Journal* journal, bool refuse)
        : m_journal(journal)
        , m_refuse(refuse) {}
    oru::ResultCode Reserved1() override { return 0; }
    // The call is noted before the answer is chosen, so a refused component still appears in
    // checked and in calls. The info is copied, which lets a test look at it after the run.
    oru::ResultCode CheckInstalledComponent(const updater::UpdateInfo* info) override {
        std::lock_guard<std::mutex> guard(m_journal->lock);
        m_journal->checked.push_back(*info);
        m_journal->calls.push_back("check " + Utf8(info->component));
        return m_refuse ? oru::codes::unspecified_error : oru::codes::no_error;
    }
    // Accepts even when the subscriber was made to refuse: refusal concerns the check alone, so an
    // "apply" entry in calls shows that the engine went on to this step.
    oru::ResultCode ApplyInstalledComponent(const updater::UpdateInfo* info) override {
        std::lock_guard<std::mutex> guard(m_journal->lock);
        m_journal->calls.push_back("apply " + Utf8(info->component));
        return oru::codes::no_error;
    }

protected:
    ~FakeSubscriber() = default;

private:
    Journal* m_journal;
    bool m_refuse;
};

// The bridge's default updater settings.
updater::UpdaterSettings DefaultUpdaterSettings() {
    updater::UpdaterSettings s;
    s.sources.push_back({2, oru::wstring_t(), oru::wstring_t(), false});
    // The harness itself adds only Data to the fake environment, so %BaseFolder% and %DataFolder%
    // can be expanded there only if the options' variables name them. SetFolders replaces all of
    // these folder defaults.
    s.base_folder = u"%BaseFolder%";
    s.data_folder = u"%DataFolder%";
    s.temp_folder = u"%DataFolder%/temp/";
    s.index_path = u"index/u1313g.xml";
    s.update_config_path = u"updates/upd/updcfg2.xml";
    s.word13 = 257;
    return s;
}

// Ties a set of default settings to a class id, for use when an object of that class is
// constructed. IConstruct and Settings must belong to the class behind the key, as the key itself
// carries no type.
template <class IConstruct, class Settings>
void GiveDefaults(oru::IServiceLocator* locator, std::uint32_t key, const Settings& settings) {
    auto* caller = oru::Object<oru_helpers::ConstuctorCaller<IConstruct, Settings>>::New(nullptr);
    // Takes over the reference that New returned, so it is given back on leaving the function,
    // also when one of the checks below throws.
    oru::objptr_t<oru_helpers::IConstuctorCaller> held =
        oru::objptr_t<oru_helpers::IConstuctorCaller>::Attach(caller);
    // The settings go in before the caller is registered, so the locator never holds one without
    // them.
    Require(caller->SetSettings(settings) == 0, "caller->SetSettings(settings)");
    Require(oru_helpers::AddClassConstructor(locator, key, caller) == 0,
            "oru_helpers::AddClassConstructor(locator, key, caller)");
}

} // namespace

// Makes or enlarges a record: a null *record starts a new block, otherwise the old one is resized
// with its content kept. On failure *record is not changed and the old block still belongs to the
// caller. When lines are not taken, the answer is not_implemented and nothing is allocated.
oru::ResultCode TestLocator::CreateTraceRecord(std::uint32_t, char** record, std::uint32_t size) {
    if (!record)
        return oru::codes::invalid_argument;
    if (!m_take)
        return oru::codes::not_implemented;
    // A size of 0 is raised to 1, because realloc with 0 may free the block or return null, which
    // would look like a lack of memory.
    char* block = static_cast<char*>(std::realloc(*record, size ? size : 1));
    if (!block)
        return oru::codes::out_of_memory;
    *record = block;
    return oru::codes::no_error;
}

// Takes over a block from CreateTraceRecord and frees it, so the caller must not use it
// afterwards. The text is copied by its length and needs no terminating zero.
oru::ResultCode TestLocator::CommitTraceRecord(char* record, std::uint32_t length) {
    if (!record)
        return oru::codes::invalid_argument;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_lines.emplace_back(record, length);
    }
    std::free(record);
    return oru::codes::no_error;
}

// Returns a copy made under the lock, so the caller can go through it while the engine is still
// writing lines.
std::vector<std::string> TestLocator::Lines() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

// Takes the journal's lock itself, so it must not be called by code that already holds it.
void Journal::Call(const std::string& call) {
    std::lock_guard<std::mutex> guard(lock);
    calls.push_back(call);
}

// Gives all calls first and then two entries for each event, its message and its parameter, empty
// ones included: 2 calls and 3 events make 8 texts. The order therefore holds within each group
// but not between calls and events.
std::vector<std::string> Journal::Texts() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::string> texts = calls;
    for (const Event& event : events) {
        texts.push_back(event.message);
        texts.push_back(event.parameter);
    }
    return texts;
}

EngineHarness::EngineHarness()
    : EngineHarness(Options()) {}

// The order matters: classes and fakes are registered first, then the signature services and
// default settings, and only then is the updater asked for, so that all of them are in place by
// that time. A failed step throws.
EngineHarness::EngineHarness(const Options& options) {
    // Comes before any module is registered, so no trace line is kept from the set-up either.
    if (!options.keep_events)
        m_locator.TakeNoLines();
    // These calls only tell the locator which module serves a class and under which interface ids
    // it can be found.
    Register(0xd7f83506, TL_SERVICE_MODULE, {0xa53230cb, 0xfe7da4e6, 0x9f0effd8});
    Register(0x5eb7c0de, PROTECTION_MODULE, {0x009eafab});
    Register(0x5eb7da7a, PROTECTION_MODULE, {0xfed059e5});
    Register(updater::updater_clsid, UPDATER_MODULE,
             {updater::IUpdaterSettings::IID, updater::IProxySettingsTarget::IID,
              updater::IUpdateEventsSource::IID});
    Register(updater::universal_update_task_clsid, UPDATER_MODULE,
             {updater::IUniversalUpdateSettings::IID, ITask::IID});

    // One object serves both the journal events and the published results. The cast below picks
    // one of its two bases, since the object has two ways to be seen as an IObject.
    auto* report = oru::Object<FakeReportSink>::New(nullptr, &m_journal, Locator(), options.keep_events);
    RegisterObject(0xcef65d2a, static_cast<updater::ILegacyJournalEventSink*>(report),
                   {updater::ILegacyJournalEventSink::IID, updater::ITlshellResultEventSink::IID});
    // Gives up the reference from New; from here on the object lives through its registration. The
    // other fakes registered below follow the same pattern.
    report->Release();
    // Works on a copy, so the caller's options stay as they were and a Data value given there wins
    // over data_folder.
    std::map<std::string, std::string> variables = options.variables;
    if (!variables.count("Data")) // the bridge always sets it
        variables["Data"] =
            options.data_folder.empty() ? m_start_folder.path().toStdString() + "/Data" : options.data_folder;
    auto* environment = oru::Object<FakeEnvironment>::New(nullptr, variables);
    RegisterObject(0xdadac663, environment, {oru::IEnvironment::IID});
    environment->Release();
    // With the option off, the locator has no such service at all, which differs from having an
    // empty storage.
    if (options.key_value_storage) {
        auto* storage = oru::Object<FakeKeyValueStorage>::New(nullptr, options.state_file);
        RegisterObject(0x40dbfe31, storage, {app_core::component::IKeyValueStorage::IID});
        storage->Release();
    }
    if (options.categories) {
        auto* categories = oru::Object<FakeCategories>::New(nullptr);
        RegisterObject(0xcf74d7b7, categories,
                       {app_core::service_manager::IUpdatableCategoriesInfoProvider::IID});
        categories->Release();
    }
    // This sink and the subscriber are kept as members, not registered: Start needs the first for
    // each run, and the second is subscribed below. Attach takes over the reference from New, so
    // no Release follows.
    m_stop_sink = oru::objptr_t<oru::IObject>::Attach(
        static_cast<ITaskStopEvents*>(oru::Object<FakeStopSink>::New(nullptr, &m_journal)));
    m_subscriber = oru::objptr_t<oru::IObject>::Attach(static_cast<updater::IUpdateEvents*>(
        oru::Object<FakeSubscriber>::New(nullptr, &m_journal, options.refuse_components)));

    SetUpSignatureServices(options);

    // Both defaults are registered ahead of the lookup below, the first request for the updater
    // here; settings registered after the object exists would come too late for its construction.
    GiveDefaults<updater::IUpdaterConstruct>(Locator(), updater::updater_clsid, DefaultUpdaterSettings());
    GiveDefaults<updater::IUniversalUpdateAITaskConstruct>(Locator(), updater::universal_update_task_clsid,
                                                           updater::UniversalUpdateSettings());
    // The bridge subscribes once, at its construction.
    auto source = Get<updater::IUpdateEventsSource>();
    // An empty pointer here means that the updater could not be obtained, for example because its
    // module failed to load, so the failure shows at set-up and not at the first run.
    Require(static_cast<bool>(source), "source");
    oru::objptr_t<updater::IUpdateEvents> events;
    Require(oru::QueryInterface(m_subscriber.get(), events) == 0,
            "oru::QueryInterface(m_subscriber.get(), events)");
    Require(source->Subscribe(events.get()) == 0, "source->Subscribe(events.get())");
}

// As the update processor does: the file-based root provider over Data/TVSROOT/3520p1.cer, then the
// hasher factory, the configurable root provider, the revocation provider over Data/tvscrl.rdb and the
// signature service.
void EngineHarness::SetUpSignatureServices(const Options& options) {
    // An empty signing set leaves the locator without these services, the refusing hasher factory
    // included.
    if (options.signing_set.empty())
        return;
    Require(m_start_folder.isValid(), "a temporary start folder");
    const std::string start = m_start_folder.path().toStdString();
    // The trust files are put into the start folder before the providers that work from it are
    // registered.
    tvs_fixture::InstallUpdateTrust(options.signing_set, start, options.revocation_container);
    if (options.refusing_hashers) { // registered first, so that a lookup by interface id finds it
        auto* hashers = oru::Object<RefusingHasherFactory>::New(nullptr);
        RegisterObject(0x7e57a5e0, hashers, {ITvsHasherFactory::IID});
        hashers->Release();
    }
    // Both registrations get the same start folder, the one the trust was installed into, so the
    // root and revocation providers work on the same data.
    const oru::wstring_t text = Wide(start);
    RegisterTvsTrustedRootProvider(Locator(), text);
    SetUpTvsServices(Locator(), text);
}

// Gives a hasher factory without a harness. It is made at the first call, shared by later ones and
// kept until the program ends; the caller gets a reference and must not release it. If making it
// throws, the next call tries again.
ITvsHasherFactory& TestHashers() {
    struct Held {
        // Declared before the factory and so destroyed after it, because the factory was created
        // with a pointer to this locator.
        oru::AutoObject<TestLocator> locator;
        oru::objptr_t<ITvsHasherFactory> factory;
        Held() {
            oru::objptr_t<oru::IObject> made;
            Require(crypto::tvs::service::CreateHasherFactory(&locator, made.put()) == 0, "a hasher factory");
            Require(oru::QueryInterface(made.get(), factory) == 0, "ITvsHasherFactory");
        }
    };
    static Held held;
    return *held.factory;
}

// Shuts the locator down before the members are destroyed, so the journal and the sinks still
// exist while the services are being let go.
EngineHarness::~EngineHarness() {
    m_locator.Shutdown();
}

oru::IServiceLocator* EngineHarness::Locator() {
    return &m_locator;
}

// Registers a class that a module creates on demand: first the factory under the class id, then
// the interface ids by which the class can be found without knowing that id.
void EngineHarness::Register(oru::clsid_t clsid, const char* module,
                             std::initializer_list<std::uint32_t> iids) {
    Require(oru_helpers::AddModuleFactory(Locator(), clsid, ModuleName(module).c_str()) == 0,
            "oru_helpers::AddModuleFactory(Locator(), clsid, ModuleName(module).c_str())");
    oru::types::vector_t<std::uint32_t> ids;
    for (const std::uint32_t id : iids)
        ids.push_back(id);
    Require(oru_helpers::AddServices(Locator(), clsid, ids) == 0,
            "oru_helpers::AddServices(Locator(), clsid, ids)");
}

// Registers an object that already exists, so no factory is needed. The caller keeps its own
// reference and has to release it.
void EngineHarness::RegisterObject(oru::clsid_t clsid, oru::IObject* object,
                                   std::initializer_list<std::uint32_t> iids) {
    oru::types::vector_t<std::uint32_t> ids;
    for (const std::uint32_t id : iids)
        ids.push_back(id);
    Require(oru_helpers::AddServices(Locator(), clsid, ids, object) == 0,
            "oru_helpers::AddServices(Locator(), clsid, ids, object)");
}

// Reads the current settings, lets the caller change them and writes them all back, so fields the
// caller leaves alone keep their values. The two steps are not locked together: changes made from
// two threads at once could overwrite each other.
void EngineHarness::Update(const std::function<void(updater::UpdaterSettings&)>& change) {
    auto settings = Get<updater::IUpdaterSettings>(updater::updater_clsid);
    Require(static_cast<bool>(settings), "settings");
    updater::UpdaterSettings s;
    Require(settings->GetSettings(&s) == 0, "settings->GetSettings(&s)");
    change(s);
    Require(settings->SetSettings(&s) == 0, "settings->SetSettings(&s)");
}

// Does the same for the task's settings, which belong to another class. As the filters are read
// back each time, stages added one by one accumulate.
void EngineHarness::UpdateTask(const std::function<void(updater::UniversalUpdateSettings&)>& change) {
    auto settings = Get<updater::IUniversalUpdateSettings>(updater::universal_update_task_clsid);
    Require(static_cast<bool>(settings), "settings");
    updater::UniversalUpdateSettings s;
    Require(settings->GetSettings(&s) == 0, "settings->GetSettings(&s)");
    change(s);
    Require(settings->SetSettings(&s) == 0, "settings->SetSettings(&s)");
}

// Replaces the whole list, including the source from the default settings; an empty vector leaves
// no source.
void EngineHarness::SetSources(const std::vector<updater::UpdateSource>& sources) {
    Update([&](updater::UpdaterSettings& s) {
        s.flags = 7;
        s.sources.clear();
        for (const auto& source : sources)
            s.sources.push_back(source);
    });
}

// Sets all four folders in one go, so an empty argument clears that folder and does not keep its
// earlier value.
void EngineHarness::SetFolders(const std::string& base, const std::string& data, const std::string& temp,
                               const std::string& backup) {
    Update([&](updater::UpdaterSettings& s) {
        s.base_folder = Wide(base);
        s.data_folder = Wide(data);
        s.temp_folder = Wide(temp);
        s.backup_folder = Wide(backup);
    });
}

void EngineHarness::SetConnectionTimeout(std::uint32_t seconds) {
    Update([&](updater::UpdaterSettings& s) { s.connection_timeout = seconds; });
}

namespace {

// A filter value copied through the description the module registered, as the bridge copies it.
template <class Value>
oru::anyptr_t CopyValue(oru::IServiceLocator* locator, std::uint32_t struct_id, const Value& value) {
    // The description comes from the module, so the module must already be loaded; the constructor
    // has seen to that by asking for the updater. The result is a copy of its own, which lets
    // callers pass a local value.
    const oru::StructMetaInfo* meta = oru::GetStructMetaInfo(locator, struct_id);
    oru::objptr_t<oru::IAllocator> allocator = oru::GetInterface<oru::IAllocator>(locator);
    return oru::anyptr_t::MakeCopy(&value, meta, allocator.get());
}

} // namespace

// Adds one stage behind those already there. Components "A;B" give the filter text
// "ComponentID=A;B:Lang=en", and an empty string gives just "Lang=en", which names no component.
void EngineHarness::AddRetranslation(const std::string& index_path, const std::string& destination,
                                     const std::string& components) {
    updater::RetranslationFilterValue value;
    value.text = Wide((components.empty() ? std::string() : "ComponentID=" + components + ":") + "Lang=en");
    const std::uint8_t switches[4] = {0, 1, 1, 0};
    std::memcpy(value.switches, switches, 4);
    value.retranslate = 1;
    value.destination = Wide(destination);
    value.word1 = 42;
    value.word3 = 4096;
    updater::ComponentFilter filter;
    filter.index_path = Wide(index_path);
    filter.value = CopyValue(Locator(), updater::retranslation_filter_value_struct_id, value);
    UpdateTask([&](updater::UniversalUpdateSettings& s) { s.filters.push_back(filter); });
}

// Here the components follow the fixed part: "Updater" adds ":ComponentID=Updater" at the end, and
// an empty string adds nothing. Unlike a retranslation stage, the value has no destination.
void EngineHarness::AddStandard(const std::string& index_path, const std::string& components) {
    updater::StandardFilterValue value;
    value.text = Wide("App=TRP 4.1.0.474:Lang=en:Target=6" +
                      (components.empty() ? std::string() : ":ComponentID=" + components));
    const std::uint8_t switches[4] = {0, 1, 1, 1};
    std::memcpy(value.switches, switches, 4);
    value.own_components = 1;
    updater::ComponentFilter filter;
    filter.index_path = Wide(index_path);
    filter.flag_a = 1;
    filter.value = CopyValue(Locator(), updater::standard_filter_value_struct_id, value);
    UpdateTask([&](updater::UniversalUpdateSettings& s) { s.filters.push_back(filter); });
}

// This filter is chosen by its option and gets no index path, unlike the other two kinds.
void EngineHarness::AddTarget() {
    updater::TargetFilterValue value;
    value.text = u"App=TRP 4.1.0.474:Lang=en:Target=6";
    value.target_kind = 1;
    updater::ComponentFilter filter;
    filter.option = updater::filter_option_target;
    filter.option_set = true;
    filter.value = CopyValue(Locator(), updater::target_filter_value_struct_id, value);
    UpdateTask([&](updater::UniversalUpdateSettings& s) { s.filters.push_back(filter); });
}

// Empties the list, so that one harness can run different stages one after another. Sources,
// folders and the proxy are not touched.
void EngineHarness::ClearStages() {
    UpdateTask([&](updater::UniversalUpdateSettings& s) { s.filters.clear(); });
}

void EngineHarness::SetProxy(std::uint32_t mode, const std::string& address, std::uint16_t port,
                             const std::string& user, const std::string& password,
                             bool proxy_local_addresses) {
    updater::ProxySettingsRecord record;
    record.mode = mode;
    record.address = Wide(address);
    record.port = port;
    record.reserved2 = 1;
    record.reserved3 = 1;
    record.proxy_local_addresses = proxy_local_addresses ? 1 : 0;
    record.timeout1 = record.timeout2 = record.timeout3 = 300000;
    // Name and password are put into the record as protected strings, not as plain text. They go
    // together: without a user name a given password is ignored and both fields stay empty.
    if (!user.empty()) {
        Require(
            crypto_utils::MakeProtectedString(Locator(), QString::fromStdString(user), &record.user_name) ==
                0,
            "crypto_utils::MakeProtectedString(Locator(), QString::fromStdString(user), &record.user_name)");
        Require(crypto_utils::MakeProtectedString(Locator(), QString::fromStdString(password),
                                                  &record.password) == 0,
                "crypto_utils::MakeProtectedString(Locator(), QString::fromStdString(password), "
                "&record.password)");
    }
    // The updater is registered under the target interface and not under IProxySettings, so it is
    // found by the first and then asked for the second.
    auto target = Get<updater::IProxySettingsTarget>();
    Require(static_cast<bool>(target), "target");
    oru::objptr_t<updater::IProxySettings> proxy;
    Require(oru::QueryInterface(target.get(), proxy) == 0, "oru::QueryInterface(target.get(), proxy)");
    Require(proxy->SetProxySettings(&record) == 0, "proxy->SetProxySettings(&record)");
}

// Starts a run and returns the task's answer without waiting for the end. Events, calls and
// published results of earlier runs stay in the journal; only the stop record is cleared.
oru::ResultCode EngineHarness::Start() {
    bool previous_reported = false;
    {
        // The old stop record is removed before the task starts. Otherwise Wait would return the
        // previous result, and clearing it after the start could wipe out the report of a very
        // short run.
        std::lock_guard<std::mutex> guard(m_journal.lock);
        previous_reported = m_journal.stop.has_value();
        m_journal.stop.reset();
    }
    auto task = Get<ITask>(updater::universal_update_task_clsid);
    if (!task)
        return oru::codes::not_found;
    oru::objptr_t<ITaskStopEvents> sink;
    oru::QueryInterface(m_stop_sink.get(), sink);
    oru::ResultCode rc = task->Start(42, sink.get());
    // The task answers "invalid state" until the previous run's stop report has returned, and Wait
    // wakes the test from inside that report: a start right after it may come a moment early.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Retries only if an earlier stop had been reported. Without one, "invalid state" is a true
    // answer, such as for a task still running, and is returned at once. The time limit keeps a
    // task that stays in that state from hanging the caller; the last answer is then returned.
    while (rc == oru::codes::invalid_state && previous_reported &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        rc = task->Start(42, sink.get());
    }
    return rc;
}

// Passes the request on and returns the task's answer; the end of the run is seen through Wait.
oru::ResultCode EngineHarness::Stop() {
    auto task = Get<ITask>(updater::universal_update_task_clsid);
    return task ? task->Stop() : oru::codes::not_found;
}

// Returns at once if the stop has already been reported, since the condition is checked before
// sleeping; the lock is released during the sleep, so the sinks can write. On a timeout stopped is
// false and the result says nothing. The record is not used up: a second Wait gives the same
// outcome until the next Start.
Outcome EngineHarness::Wait(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> guard(m_journal.lock);
    Outcome outcome;
    outcome.stopped = m_journal.changed.wait_for(guard, limit, [&] { return m_journal.stop.has_value(); });
    if (outcome.stopped) {
        outcome.result = m_journal.stop->result;
        outcome.text = Utf8(m_journal.stop->text);
    }
    return outcome;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, the same as an
// empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    // Creates the parent folders from the top down: "/tmp/a/b.txt" makes "/tmp" and then "/tmp/a".
    // The search begins at index 1 to pass over a leading slash. For a folder that exists mkdir
    // fails, and that is ignored.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

namespace {

// Goes through a folder depth first and reports each subfolder before its contents, with paths
// relative to the starting folder, such as "a/b". The order within a folder is whatever the file
// system gives, so callers sort or use a map. A folder that cannot be opened counts as empty.
template <class Visit, class VisitFolder>
void Walk(const std::string& folder, const std::string& relative, Visit visit, VisitFolder visit_folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        const std::string rel = relative.empty() ? name : relative + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link is neither visited nor entered, and a
        // link to a parent folder cannot cause an endless walk. An entry that has vanished since
        // it was listed is skipped.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            visit_folder(rel);
            Walk(path, rel, visit, visit_folder);
        } else if (S_ISREG(st.st_mode))
            visit(rel, path, st);
    }
    ::closedir(dir);
}

// For callers interested in files alone; subfolders are still entered.
template <class Visit>
void Walk(const std::string& folder, const std::string& relative, Visit visit) {
    Walk(folder, relative, visit, [](const std::string&) {});
}

} // namespace

// Maps relative paths to full contents, so two trees can be compared with one equality check.
// Empty folders leave no trace here; Folders shows those. Everything is read into memory.
std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    Walk(folder, "", [&](const std::string& rel, const std::string& path, const struct stat&) {
        tree[rel] = ReadFile(path);
    });
    return tree;
}

namespace {

// Reads the present flags and changes one bit, so the folder's other attributes survive. Each step
// runs only if the one before succeeded, and the result is false when, for instance, the file
// system has no such flags.
bool SetImmutable(const std::string& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

} // namespace

// Root passes over permission bits, so for root the folder gets the immutable flag; for other
// users, who may not set that flag, removing write permission is enough. A false result means that
// the folder can still be changed.
bool MakeUnchangeable(const std::string& folder) {
    if (::geteuid() == 0)
        return SetImmutable(folder, true);
    return ::chmod(folder.c_str(), 0555) == 0;
}

// Must follow MakeUnchangeable before the folder is cleaned up, since an immutable folder cannot
// be emptied or deleted even by root. For other users the mode becomes 0755, whatever it was
// before.
void MakeChangeable(const std::string& folder) {
    if (::geteuid() == 0)
        SetImmutable(folder, false);
    else
        ::chmod(folder.c_str(), 0755);
}

// Lists subfolders at all depths, empty ones included, but not the starting folder itself. Sorting
// makes the result independent of the order on disk.
std::vector<std::string> Folders(const std::string& folder) {
    std::vector<std::string> folders;
    Walk(
        folder, "", [](const std::string&, const std::string&, const struct stat&) {},
        [&](const std::string& rel) { folders.push_back(rel); });
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Tells whether a file was written even if its content is the same: replacing it by a rename
// normally changes the inode number, and rewriting it in place changes the time. The time is in
// nanoseconds, so 5 s and 7 ns give 5000000007; the seconds are widened to 64 bits first so that
// the product fits.
std::map<std::string, std::pair<std::uint64_t, std::int64_t>> Stamps(const std::string& folder) {
    std::map<std::string, std::pair<std::uint64_t, std::int64_t>> stamps;
    Walk(folder, "", [&](const std::string& rel, const std::string&, const struct stat& st) {
        stamps[rel] = {st.st_ino,
                       static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    });
    return stamps;
}

} // namespace engine_test
