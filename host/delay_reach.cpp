#include "host/delay_reach.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/pin_text.h"
#include "host/sample_rate.h"

namespace host {

DelayReachDeclaration copyDeclaration(const frame::DelayReach& declared) {
    DelayReachDeclaration d;
    d.unitList = declared.unitList;
    // A few entries each: a count beyond that is no table.
    constexpr int32_t kMostEntries = 64;
    if (declared.units != nullptr)
        d.units.assign(declared.units, declared.units + std::clamp(declared.unitCount, 0, kMostEntries));
    if (declared.memory != nullptr)
        d.memory.assign(declared.memory, declared.memory + std::clamp(declared.memoryStepCount, 0, kMostEntries));
    return d;
}

std::optional<Reach> reachAt(const DelayReachDeclaration& declared, float rateHz, int listValue) {
    const auto unit = std::find_if(declared.units.begin(), declared.units.end(),
                                   [&](const frame::TimeUnit& u) { return u.listValue == listValue; });
    if (unit == declared.units.end() || declared.memory.empty()) return std::nullopt;
    Reach r;
    r.listValue = listValue;
    r.rateHz = rateHz;
    r.samplesPerValue = frame::samplesPerValue(*unit, rateHz);
    r.memorySamples = frame::memorySamples(declared.memory.data(), static_cast<int32_t>(declared.memory.size()), rateHz);
    if (!(r.samplesPerValue > 0.0) || r.memorySamples == 0) return std::nullopt;
    // The module's delay is the product in double of two floats (exact: 48 bits of mantissa),
    // truncated to whole samples; the last place the memory holds is memorySamples - 1 ago
    // (one more wraps to the sample just written).
    const double last = static_cast<double>(r.memorySamples) - 1.0;
    const float inf = std::numeric_limits<float>::infinity();
    float v = static_cast<float>(last / r.samplesPerValue);
    while (v > 0.0f && static_cast<double>(v) * r.samplesPerValue > last) v = std::nextafter(v, 0.0f);
    while (static_cast<double>(std::nextafter(v, inf)) * r.samplesPerValue <= last) v = std::nextafter(v, inf);
    r.highest = v;
    r.highestPanel = panelValueOf(v);
    return r;
}

std::vector<Reach> reachesAt(const DelayReachDeclaration& declared, float rateHz) {
    std::vector<Reach> out;
    for (const frame::TimeUnit& u : declared.units)
        if (auto r = reachAt(declared, rateHz, u.listValue)) out.push_back(*r);
    return out;
}

double widestReachPanel(const DelayReachDeclaration& declared) {
    // Within one memory step a unit's reach in sample values falls as the rate rises (or
    // stays): the widest lies at the lowest rate, just above a step, or at the highest rate.
    std::vector<float> rates = {static_cast<float>(kLowestSampleRate), static_cast<float>(kHighestSampleRate)};
    for (const frame::MemoryStep& s : declared.memory) {
        const double above = std::floor(s.aboveHz) + 1.0;
        if (above > kLowestSampleRate && above < kHighestSampleRate) rates.push_back(static_cast<float>(above));
    }
    double widest = 0.0;
    for (float rate : rates)
        for (const Reach& r : reachesAt(declared, rate)) widest = std::max(widest, r.highestPanel);
    return widest;
}

Held holdToReach(float sampleValue, const Reach& reach) {
    if (sampleValue > reach.highest) return {reach.highest, true};
    if (sampleValue < reach.lowest) return {reach.lowest, true};
    return {sampleValue, false};
}

std::string describeReach(const Reach& reach, const std::string& unitName) {
    return numberText(reach.lowestPanel) + " to " + numberText(reach.highestPanel) + " (" + unitName + " at " +
           numberText(reach.rateHz) + " Hz)";
}

}  // namespace host
