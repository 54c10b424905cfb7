// Which inputs of a module need the host's worker thread: those whose status change allocates
// or frees memory (big_delay's Active allocates its delay memory when it goes on and frees it
// when it goes off). Found by running the module, not from a list: every input is set in
// turn to each of its values (every list entry, a setting's maximum, minimum and default),
// one block each, while the program counts its allocations and frees.
#ifndef LV2_WORKER_PROBE_H
#define LV2_WORKER_PROBE_H

#include <memory>
#include <vector>

#include "host/library.h"
#include "lv2/port_layout.h"

namespace bridge {

// Allocations and frees so far: defined by the program that links the probe (it replaces the
// global allocation functions to count them).
long allocationCount();

// Sets throughWorker on the layout's inputs that need the worker.
void markWorkerInputs(const std::shared_ptr<host::Library>& library, Layout& layout);

}  // namespace bridge

#endif
