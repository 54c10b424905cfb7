// An independent, literal re-computation of the line drop: one sample at a time, following
// the documented steps word for word (including "go back to step 1 for the same sample"),
// with the pins' plans replayed at their clocks in pin order as the host delivers them.
#ifndef TESTS_LINE_DROP_REFERENCE_CYCLE_H
#define TESTS_LINE_DROP_REFERENCE_CYCLE_H

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "host/signal.h"

namespace linedrop_ref {

// Pin indices as declared.
enum { kIn = 0, kOut = 1, kActive = 2, kDrop = 3, kLevel = 4, kFade = 5 };

struct Result {
    std::vector<float> out;
    std::vector<std::pair<int64_t, int>> statuses;  // (clock, status) on Out, in order
};

// `plans` by pin index; a pin without a plan holds its default from clock 0.
Result run(float sampleRate, const std::map<int, host::InputPlan>& plans, int64_t samples);

}  // namespace linedrop_ref

#endif
