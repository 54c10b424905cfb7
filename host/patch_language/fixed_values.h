// The fixed values a patch gives a module's inputs that the module does not take as they
// are: an audio value outside its pin's declared range, and a delay time beyond what the
// module reaches in the unit its list chooses at the patch's rate (host/delay_reach.h; there
// the reach, not the pin's range, says what the module takes: 500 is no fault in Time(ms)).
// modhost renders such values as given, since it is the exact tool, and warns of each, one
// line.
#ifndef HOST_PATCH_LANGUAGE_FIXED_VALUES_H
#define HOST_PATCH_LANGUAGE_FIXED_VALUES_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/instance.h"
#include "host/signal.h"

namespace patchlang {

// An input's plan as far as the check needs it: each segment's start and its constant (none
// for a stream).
struct GivenValue {
    int64_t from = 0;
    std::optional<float> value;
};
using GivenPlan = std::vector<GivenValue>;
GivenPlan givenPlanOf(const host::InputPlan& plan);

// One line for each fixed value of `given` (by pin index: the inputs the patch sets) that
// the module does not take as it is, within a render of `length` samples. An input the patch
// does not set keeps its default.
std::vector<std::string> fixedValueWarnings(const host::Instance& module, const std::map<int, GivenPlan>& given,
                                            int64_t length);

}  // namespace patchlang

#endif
