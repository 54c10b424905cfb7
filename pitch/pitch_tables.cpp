#include "pitch/pitch_tables.h"

#include <cstring>
#include <mutex>

namespace pitch {

double octaveBase = 0.0;
StepPair stepTable[256] = {};
float octaveTable[kOctaveMax - kOctaveMin + 1] = {};
float pitchFrequencyTable[kPitchFrequencyEntries] = {};
float kiloHertzFactor = 0.0f;
float hertzFactor = 0.0f;
float tableSampleRate = 0.0f;

namespace {

// Held by prepare only, which runs in an instance's open: instances opening on several
// threads at once build the tables one after another, and each then finds them ready.
std::mutex prepareMutex;

struct RateFactors {
    double octaveBase;
    float kiloHertzFactor;
    float hertzFactor;
};

RateFactors factorsFor(float sampleRate) {
    return {13.75 / static_cast<double>(sampleRate),
            static_cast<float>(1.0 / (0.0001 * static_cast<double>(sampleRate))),
            static_cast<float>(1.0 / (0.1 * static_cast<double>(sampleRate)))};
}

// Writes a value only when its bits differ, so that an open at the rate the tables already
// have writes nothing another instance may be reading while it renders.
template <class T>
void storeChanged(T& target, T value) {
    if (std::memcmp(&target, &value, sizeof(T)) != 0) target = value;
}

}  // namespace

bool prepare(float sampleRate) {
    std::lock_guard<std::mutex> lock(prepareMutex);
    const RateFactors f = factorsFor(sampleRate);
    storeChanged(octaveBase, f.octaveBase);
    storeChanged(kiloHertzFactor, f.kiloHertzFactor);
    storeChanged(hertzFactor, f.hertzFactor);
    if (sampleRate == tableSampleRate) return false;
    tableSampleRate = sampleRate;
    buildPitchFrequencyTable();
    buildPitchTables();
    return true;
}

void setSampleRate(float sampleRate) {
    const RateFactors f = factorsFor(sampleRate);
    octaveBase = f.octaveBase;
    kiloHertzFactor = f.kiloHertzFactor;
    hertzFactor = f.hertzFactor;
}

void buildPitchFrequencyTable() {
    for (int i = 0; i < kPitchFrequencyEntries; ++i) {
        const float e = static_cast<float>((i - 3600) / 120.0);
        pitchFrequencyTable[i] = static_cast<float>(13.75 * std::pow(2.0, static_cast<double>(e)));
    }
}

void buildPitchTables() {
    for (int n = 0; n <= kOctaveMax; ++n) {
        const double power = static_cast<double>(int64_t{1} << n);
        octaveTable[n - kOctaveMin] = static_cast<float>(power);
        if (n > 0) octaveTable[-n - kOctaveMin] = static_cast<float>(1.0 / power);
    }
    for (int j = 0; j < 256; ++j) {
        const double a = std::pow(2.0, j / 256.0) * octaveBase;
        const double b = std::pow(2.0, (j + 1) / 256.0) * octaveBase;
        stepTable[j].base = static_cast<float>(a);
        stepTable[j].slope = static_cast<float>(b - a);  // difference of the unrounded values
    }
}

}  // namespace pitch
