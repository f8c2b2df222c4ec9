// "proc_test_stand_ins": small stand-ins of the engine's update task, the agreements task and the Orv
// statistics service for the update processor's tests. A test's manifest names them ahead of the real
// modules' classes, so they take the class (and the interface ids) they stand in for.
//
// Behaviour comes from the environment of the test's program:
//   PROC_TEST_START  the update task's answer to Start: a result code ("0x8000006a", "1", ...),
//                    "hold" (0; the run ends only by Stop, without a report; that Stop takes 200 ms
//                    and a later one answers 0x8000006a, as the engine's) or "quick" (0, after the
//                    run has already reported {1, "All files are up-to-date"} from another thread);
//   PROC_TEST_LOG    a file each call is appended to, one line each ("Start 42", "Stop",
//                    "SetSettings <filter count>", "Flush", "AgreementsStart 0").
// The agreements task never reports; the statistics flush never calls its completion callback.
#include "test_stand_in_ids.h"

#include "app_core/task.h"
#include "orv/orv_client.h"
#include "updater/universal_update_settings.h"

#include "rtl/objptr.h"
#include "util/module_class_table.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

void log(const std::string& line) {
    static std::mutex mutex;
    const char* path = std::getenv("PROC_TEST_LOG");
    if (!path)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string startMode() {
    const char* mode = std::getenv("PROC_TEST_START");
    return mode ? mode : "hold";
}

class UpdateTask : public updater::IUniversalUpdateSettings,
                   public updater::IUniversalUpdateAITaskConstruct,
                   public app_core::task_manager::task::ITask {
public:
    using interfaces =
        oru::interface_list<updater::IUniversalUpdateSettings, updater::IUniversalUpdateAITaskConstruct,
                            app_core::task_manager::task::ITask>;

    oru::ResultCode Initialize() { return oru::codes::no_error; }

    oru::ResultCode Construct(const updater::UniversalUpdateSettings* settings) override {
        return SetSettings(settings);
    }
    oru::ResultCode SetSettings(const updater::UniversalUpdateSettings* settings) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings = *settings;
        log("SetSettings " + std::to_string(m_settings.filters.size()));
        return oru::codes::no_error;
    }
    oru::ResultCode GetSettings(updater::UniversalUpdateSettings* settings) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        *settings = m_settings;
        return oru::codes::no_error;
    }

    oru::ResultCode Start(std::uint32_t value,
                          app_core::task_manager::task::ITaskStopEvents* events) override {
        log("Start " + std::to_string(value));
        const std::string mode = startMode();
        if (mode == "quick") {
            // The run ends before Start has returned.
            oru::objptr_t<app_core::task_manager::task::ITaskStopEvents> sink(events);
            std::thread([sink] {
                app_core::task_manager::task::TaskStopRecord record;
                record.result = 1;
                record.text = u"All files are up-to-date";
                sink->OnStop(&record);
            }).join();
            return oru::codes::no_error;
        }
        if (mode == "hold") {
            m_held = true;
            return oru::codes::no_error;
        }
        return static_cast<oru::ResultCode>(std::strtoul(mode.c_str(), nullptr, 0));
    }
    // As the engine's: a Stop waits for the held run to end (here 200 ms), and a Stop after that run
    // has ended answers 0x8000006a.
    oru::ResultCode Stop() override {
        log("Stop");
        if (m_stopped.load())
            return static_cast<oru::ResultCode>(0x8000006a);
        if (m_held.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            m_stopped = true;
        }
        return oru::codes::no_error;
    }

protected:
    ~UpdateTask() = default;

private:
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    updater::UniversalUpdateSettings m_settings;
};

// Started, it never reports.
class SilentAgreementsTask : public app_core::task_manager::task::ITask {
public:
    using interfaces = oru::interface_list<app_core::task_manager::task::ITask>;

    oru::ResultCode Initialize() { return oru::codes::no_error; }
    oru::ResultCode Start(std::uint32_t value, app_core::task_manager::task::ITaskStopEvents*) override {
        log("AgreementsStart " + std::to_string(value));
        return oru::codes::no_error;
    }
    oru::ResultCode Stop() override { return oru::codes::no_error; }

protected:
    ~SilentAgreementsTask() = default;
};

// A flush that is never completed.
class NeverFlushingStatistics : public orv::IOrvStatistics {
public:
    using interfaces = oru::interface_list<orv::IOrvStatistics>;

    oru::ResultCode Initialize() { return oru::codes::no_error; }
    oru::ResultCode FlushStatistics(const oru::types::vector_t<oru::string_t>*, std::uint32_t, std::uint32_t,
                                    orv::IOrvFlushCompletionCallback*) override {
        log("Flush");
        return oru::codes::no_error;
    }

protected:
    ~NeverFlushingStatistics() = default;
};

using SimpleObject = oru::SimpleObjectFactory;

constexpr oru_helpers::ModuleClass classes[] = {
    {updater::universal_update_task_clsid,
     &oru_helpers::NewGenericFactory<UpdateTask, oru::Object<UpdateTask, SimpleObject>>},
    {test_stand_ins::silent_agreements_task_clsid,
     &oru_helpers::NewGenericFactory<SilentAgreementsTask, oru::Object<SilentAgreementsTask, SimpleObject>>},
    {test_stand_ins::never_flushing_statistics_clsid,
     &oru_helpers::NewGenericFactory<NeverFlushingStatistics,
                                     oru::Object<NeverFlushingStatistics, SimpleObject>>},
};

} // namespace

ORU_MODULE_CLASS_TABLE_ENTRY(classes);
