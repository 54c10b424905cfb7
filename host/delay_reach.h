// A delay time's reach (frame::DelayReach) as our hosts hold values to it: what the module
// reaches of the pin at a sample rate in each unit its list chooses, and a value a user typed
// or dragged held to it. Every host (the LV2 bridge, the playground, modhost's warnings, the
// validator) takes the bound from here, and this computes it from the module's own tables
// with the module's own arithmetic (frame/module_traits.h): a delay of v x samplesPerValue
// samples, split as the module splits it, lies within a memory of memorySamples when it is at
// most memorySamples - 1.
#ifndef HOST_DELAY_REACH_H
#define HOST_DELAY_REACH_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/module_traits.h"

namespace host {

// What the module declares, copied out of the library.
struct DelayReachDeclaration {
    int unitList = -1;  // the list pin whose value chooses the unit
    std::vector<frame::TimeUnit> units;
    std::vector<frame::MemoryStep> memory;
};
DelayReachDeclaration copyDeclaration(const frame::DelayReach& declared);

// One unit's reach at one rate.
struct Reach {
    int listValue = 0;
    float rateHz = 0.0f;
    double samplesPerValue = 0.0;  // the module's time scale (a float's value)
    uint32_t memorySamples = 0;
    // Sample values: the module delays by lowest..highest without wrapping; highest is the
    // largest float whose delay the memory holds.
    float lowest = 0.0f;
    float highest = 0.0f;
    // The same as panel values (ten times), the shortest decimals that give those floats:
    // what a host shows and sets.
    double lowestPanel = 0.0;
    double highestPanel = 0.0;
    // A delay this many sample values longer or shorter reads the same place of the memory.
    double wrapSpan() const { return static_cast<double>(memorySamples) / samplesPerValue; }
};

// Nothing when the list value chooses no declared unit (the module then keeps its previous
// unit) or the declaration holds no memory.
std::optional<Reach> reachAt(const DelayReachDeclaration& declared, float rateHz, int listValue);
// Every declared unit's reach at the rate, in the declared order.
std::vector<Reach> reachesAt(const DelayReachDeclaration& declared, float rateHz);
// The longest highestPanel of every unit at every rate our hosts serve (host/sample_rate.h).
double widestReachPanel(const DelayReachDeclaration& declared);

// A sample value held to the reach; `held` when it lay beyond. NaN is no number to hold: it
// passes.
struct Held {
    float value;
    bool held;
};
Held holdToReach(float sampleValue, const Reach& reach);

// "0 to 174.7626 (Time(s) at 48000 Hz)": the reach in panel values, for a message.
std::string describeReach(const Reach& reach, const std::string& unitName);

}  // namespace host

#endif
