#include "modules/spectral_osc8/spectral_tables.h"

namespace spectral_osc8 {

std::mutex tablesOpenMutex;
int32_t spectralTableSize = 0;
float spectralSineTable[kHighTableSize + 1] = {};
float spectralCosineTable[kHighTableSize + 1] = {};
float semitoneFrequencyTable[kSemitoneEntries] = {};

void buildSpectralTables(int32_t size) {
    if (size == spectralTableSize) return;
    // Only the two Sound Quality sizes fit the tables' room.
    if (size != kNormalTableSize && size != kHighTableSize) return;
    spectralTableSize = size;
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    for (int32_t i = 0; i <= size; ++i) {
        const double angle = static_cast<double>(i) / size * kTwoPi;
        spectralSineTable[i] = static_cast<float>(std::sin(angle));
        spectralCosineTable[i] = static_cast<float>(std::cos(angle));
    }
}

void forgetSpectralTables() { spectralTableSize = 0; }

void buildSemitoneFrequencyTable() {
    for (int32_t i = 0; i < kSemitoneEntries; ++i) {
        // The exponent is rounded to a float first, the power taken in double.
        const float e = static_cast<float>((i - kSemitoneZero) * (1.0 / 12.0));
        semitoneFrequencyTable[i] = static_cast<float>(13.75 * std::pow(2.0, static_cast<double>(e)));
    }
}

}  // namespace spectral_osc8
