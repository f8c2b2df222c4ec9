/*
 * Carries the end of an update run from the engine to the processor. startLoading gets the sink
 * from NewTestTaskStopEvents and passes it to the task's Start; OnStop later turns the stop record
 * into a finishUpdate call.
 */
#include "updateprocessorstopevents.h"

#include "updateprocessor.h"

#include "rtl/object_impl.h"
#include "util/qt_string.h"

namespace {

class TestTaskStopEvents : public app_core::task_manager::task::ITaskStopEvents {
public:
    using interfaces = oru::interface_list<app_core::task_manager::task::ITaskStopEvents>;

    explicit TestTaskStopEvents(UpdateProcessor* processor)
        : m_processor(processor) {}

    oru::ResultCode OnStop(const app_core::task_manager::task::TaskStopRecord* record) override {
        if (!record)
            return oru::codes::invalid_argument;
        // The caller is told of failure by result codes, so no exception may leave this method.
        try {
            m_processor->finishUpdate(record->result, ToQString(record->text));
            return oru::codes::no_error;
        } catch (...) {
            return oru::codes::unspecified_error;
        }
    }

protected:
    ~TestTaskStopEvents() = default;

private:
    UpdateProcessor* m_processor;
};

} // namespace

oru::objptr_t<app_core::task_manager::task::ITaskStopEvents>
NewTestTaskStopEvents(UpdateProcessor* processor) {
    using Sink = oru::Object<TestTaskStopEvents, oru::abi_v2_allocator>;
    // Attach takes over the reference that New returns; adding another would keep the sink from
    // ever being freed.
    return oru::objptr_t<app_core::task_manager::task::ITaskStopEvents>::Attach(
        Sink::New(nullptr, processor));
}
