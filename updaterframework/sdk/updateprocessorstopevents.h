// TestTaskStopEvents: the stop sink of one update run. The engine calls it once, on one of its threads,
// when the run it started ends; it hands the result and the text to UpdateProcessor::finishUpdate and
// answers 0 (0x8000004b, and nothing more, when that throws).
#pragma once

#include "app_core/task_stop_events.h"

#include "rtl/objptr.h"

class UpdateProcessor;

// A new sink (process heap) for `processor`, which must outlive the run; the caller holds the only
// reference.
oru::objptr_t<app_core::task_manager::task::ITaskStopEvents>
NewTestTaskStopEvents(UpdateProcessor* processor);
