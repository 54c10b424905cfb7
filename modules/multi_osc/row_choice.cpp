#include "modules/multi_osc/row_choice.h"

namespace multi_osc {

LimitSystem limitSystemOf(int listValue) {
    if (listValue == 0) return LimitSystem::Off;
    if (listValue == 2) return LimitSystem::B;
    return LimitSystem::A;
}

int maxHarmonicsOf(int listValue) {
    if (listValue < 0) return 1;
    return listValue >= kMaxHarmonics - 1 ? kMaxHarmonics : listValue + 1;
}

float limitHzOf(float pinValue) {
    const float hz = static_cast<float>(10.0 * static_cast<double>(pinValue));
    return hz > 1.0f ? hz : 1.0f;
}

int harmonicCount(int wave, LimitSystem system, bool removeFlag, double referenceHz,
                  float tuning, float limitHz, int maxHarmonics) {
    if (system == LimitSystem::Off) return maxHarmonics;
    // The tuning pin carries the ratio divided by ten.
    const double waveHz = referenceHz * 10.0 * static_cast<double>(tuning);
    if (wave >= 2 && removeFlag && waveHz >= limitHz) return 0;
    const double q = limitHz / waveHz;
    // Truncation toward zero, only where the quotient fits a 32-bit integer: a tuning of 0
    // (q infinite) and a NaN quotient take the full count, as a negative one does.
    if (!(q > -2147483649.0 && q < 2147483648.0)) return maxHarmonics;
    int h = static_cast<int>(static_cast<int32_t>(q));
    if (h == 0) h = 1;  // the fundamental alone lies above the limit: it still sounds
    if (h < 0 || h >= maxHarmonics) h = maxHarmonics;
    return h;
}

TableChoice chooseTable(const float* const* directory, int waveform, int wave, int harmonics) {
    if (waveform == kNoiseWaveform && wave == 1) return {WaveClass::Noise, nullptr};
    if (waveform < 0 || waveform >= kDirectoryEntries) return {WaveClass::Silent, nullptr};
    const float* entry = directory[waveform];
    if (entry == nullptr) return {WaveClass::Silent, nullptr};
    if (waveform == 0) return {WaveClass::Plain, entry};  // the sine: one cycle, no rows
    const float* row = entry + static_cast<intptr_t>(harmonics - 1) * kRowFloats;
    return {waveform <= 10 ? WaveClass::Plain : WaveClass::Pulse, row};
}

}  // namespace multi_osc
