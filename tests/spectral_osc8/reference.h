// An independent model of the spectral oscillator for the tests: the phase as the document
// states it (per-call or per-sample increments, call boundaries at blocks and sync edges) and
// the output as a direct sum of sines, not the table-and-recurrence synthesis.
#ifndef TESTS_SPECTRAL_OSC8_REFERENCE_H
#define TESTS_SPECTRAL_OSC8_REFERENCE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/module_test.h"

namespace sotest {

using Fn = std::function<float(int64_t)>;

// An input either static at a sample value or streaming a function of the clock.
struct Input {
    bool streams = false;
    float value = 0.0f;
    Fn f;
    float at(int64_t c) const { return streams ? f(c) : value; }
};
inline Input fixed(float v) { return Input{false, v, {}}; }
inline Input moving(Fn f) { return Input{true, 0.0f, std::move(f)}; }

struct Scenario {
    float rate = 48000.0f;
    int32_t block = 64;
    int pitchMode = 0;                 // 0 Oct, 1 Khz, 2 Hz
    Input pitch = fixed(0.5f);         // 440 Hz
    Input phase = fixed(0.0f);
    Input sync = fixed(0.0f);
    Input level[8];                    // static 0 unless set
    int pitchAccuracy = 1, levelAccuracy = 1, syncAccuracy = 1;
    int limitFreq = 1;
    double freqLimitPanel = 20000.0;
    int activeHarmonics = 7;           // list value: 7 is the entry "8"
    int soundQuality = 0;
    // Harmonics that sound for the first pitch sample of a call; unset: all up to Active
    // Harmonics (the limit does not bind).
    std::function<int(float)> keptFor;
};

// Sets every pin of the rig's module from the scenario and switches it on.
void apply(const Scenario& s, zrtest::Rig& rig);
// The expected output of n samples from clock 0.
std::vector<float> reference(const Scenario& s, int64_t n);
// Table accuracy: the interpolated tables give harmonic h within 0.7 h^2 (pi/N)^2 of
// sin(h theta) (measured over millions of phases at both sizes); the tests allow
// h^2 (pi/N)^2 per unit of level, plus 1e-6 for the output's rounding to a float.
double tolerance(const Scenario& s, int64_t n);
double tableTolerance(int tableSize, const double maxLevel[8]);

// Largest |a - b| and where it is.
struct Deviation {
    double max = 0.0;
    int64_t at = -1;
};
Deviation deviation(const std::vector<float>& a, const std::vector<float>& b, int64_t from = 0,
                    int64_t to = -1);

// The amplitude of the component at `hz` over whole cycles (a one-bin DFT).
double amplitudeAt(const std::vector<float>& x, double hz, double rate);

}  // namespace sotest

#endif
