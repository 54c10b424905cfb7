/*
 * Hands out one set of pitch tables per sample rate through a keyed store, which is given the
 * builder to run for a new rate. The first build also fills the two tables that no rate changes,
 * so these hold zeros until some rate has been requested. Code that reads them must therefore come
 * after a tablesFor call.
 */
#include "pitch/pitch_tables.h"

#include "dsp/keyed_tables.h"

namespace pitch {

float octaveTable[kOctaveMax - kOctaveMin + 1] = {};
float pitchFrequencyTable[kPitchFrequencyEntries] = {};

namespace {

void buildPitchFrequencyTable() {
    for (int i = 0; i < kPitchFrequencyEntries; ++i) {
        // Entry 3720 gives e = 1 and so 27.5 Hz; limitFrequency reaches it from p = 0.1.
        const float e = static_cast<float>((i - 3600) / 120.0);
        pitchFrequencyTable[i] = static_cast<float>(13.75 * std::pow(2.0, static_cast<double>(e)));
    }
}

void buildOctaveTable() {
    for (int n = 0; n <= kOctaveMax; ++n) {
        const double power = static_cast<double>(int64_t{1} << n);
        octaveTable[n - kOctaveMin] = static_cast<float>(power);
        // For n = 3, entry 33 holds 8 and entry 27 holds 0.125, both exact as floats.
        if (n > 0) octaveTable[-n - kOctaveMin] = static_cast<float>(1.0 / power);
    }
}

void buildRateTables(RateTables& t, float sampleRate) {
    t.octaveBase = 13.75 / static_cast<double>(sampleRate);
    t.kiloHertzFactor = static_cast<float>(1.0 / (0.0001 * static_cast<double>(sampleRate)));
    t.hertzFactor = static_cast<float>(1.0 / (0.1 * static_cast<double>(sampleRate)));
    for (int j = 0; j < 256; ++j) {
        const double a = std::pow(2.0, j / 256.0) * t.octaveBase;
        // At j = 255 this is twice octaveBase, so the last segment ends where the next octave
        // begins.
        const double b = std::pow(2.0, (j + 1) / 256.0) * t.octaveBase;
        t.steps[j].base = static_cast<float>(a);
        t.steps[j].slope = static_cast<float>(b - a);  // difference of the unrounded values
    }
}

// The rate-independent tables are built with the first rate's, under the same lock.
struct Provider {
    bool fixedBuilt = false;
    dsp::KeyedTables<RateTables, float> byRate;
};
Provider provider;

}  // namespace

const RateTables& tablesFor(float sampleRate) {
    return provider.byRate.get(sampleRate, [](RateTables& t, float rate) {
        if (!provider.fixedBuilt) {
            buildPitchFrequencyTable();
            buildOctaveTable();
            provider.fixedBuilt = true;
        }
        buildRateTables(t, rate);
    });
}

}  // namespace pitch
