/*
 * Runs the task on a thread of its own. Start refuses a second run while one is under way; the new
 * thread writes the run to the record file, clears the running flag and only then calls the stop
 * sink. The mutex guards the flag and the thread handle. A finished run leaves its thread
 * joinable, so the next Start, a Stop or the destructor joins it.
 */
#include "agreements_task_impl.h"

#include "agreements_module_ids.h"
#include "record_file.h"

#include "platform/file_time.h"
#include "rtl/exception_to_result.h"

#include <utility>

namespace agreements_module {

namespace {
using app_core::task_manager::task::ITaskStopEvents;
using app_core::task_manager::task::TaskStopRecord;

constexpr const char task_node[] = "task";
} // namespace

AgreementsTaskImpl::AgreementsTaskImpl(oru::IServiceLocator* locator)
    : oru::CompositeServiceStrategyHelper(locator) {}

AgreementsTaskImpl::~AgreementsTaskImpl() {
    Join();
}

oru::ResultCode AgreementsTaskImpl::Start(std::uint32_t value, ITaskStopEvents* stop_events) {
    if (!stop_events)
        return oru::codes::invalid_argument;
    try {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_running)
            return oru::codes::invalid_state;
        // The thread of the previous run has ended its work; it is joined before the next one starts.
        if (m_thread.joinable())
            m_thread.join();
        m_running = true;
        try {
            m_thread = std::thread(&AgreementsTaskImpl::Run, this, value,
                                   oru::objptr_t<ITaskStopEvents>(stop_events));
        } catch (...) {
            // No thread was started that could clear the flag, so without this every later Start
            // would be refused.
            m_running = false;
            throw;
        }
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

oru::ResultCode AgreementsTaskImpl::Stop() {
    Join();
    return oru::codes::no_error;
}

void AgreementsTaskImpl::Join() {
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A call from the run's own thread, such as Stop made inside OnStop, returns at once,
        // because a thread cannot join itself.
        if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
            return;
        // The handle is moved out under the lock and joined outside it: Run takes the same mutex
        // to clear the flag, so joining with it held would deadlock.
        finished = std::move(m_thread);
    }
    finished.join();
}

void AgreementsTaskImpl::Run(std::uint32_t value, oru::objptr_t<ITaskStopEvents> sink) {
    Record(value);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_running = false;
    }
    const TaskStopRecord report{};
    sink->OnStop(&report);
}

void AgreementsTaskImpl::Record(std::uint32_t value) {
    // Decision: a run that cannot be recorded still reports 0; the record is the stand-in's own.
    record_file::WriteNode(Locator(), record_file_name, task_node, false, [&](oru::IStorage* node) {
        // Stays 0 when the read gives no count, so that run is written as 1; a stored 4 becomes 5.
        std::uint32_t runs = 0;
        record_file::GetUInt32(node, "runs", runs);
        return record_file::FirstFailure({
            record_file::SetUInt32(node, "runs", runs + 1),
            record_file::SetUInt32(node, "lastValue", value),
            record_file::SetUInt64(node, "lastStart", platform::system_time_as_file_time()),
        });
    });
}

} // namespace agreements_module
