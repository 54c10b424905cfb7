/*
 * Builds the expected side of the tests. A scenario is written to a rig's pins and also run
 * through a direct sum of sines, and the two outputs are compared under an error bound that
 * follows from the table size and the largest levels. The increment helpers read a shared pointer
 * to the rate tables, which the model sets at its start, so they must not run before it.
 */
#include "tests/spectral_osc8/reference.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "pitch/pitch_tables.h"

namespace sotest {

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Increments from the pitch tables (their own, tested copy in this program): a static or
// once-per-call pitch takes nearest rounding, a per-sample Oct pitch floor.
// The rate of the scenario being rendered.
const pitch::RateTables* tables = nullptr;
double linearFactor(int mode) {
    return mode == 2 ? tables->hertzFactor : tables->kiloHertzFactor;
}
double callIncrement(int mode, float p) {
    if (mode == 0) return pitch::octaveIncrement<pitch::Rounding::Nearest>(*tables, p);
    return static_cast<double>(p) * linearFactor(mode);
}
// Differs from callIncrement only in mode 0; the linear modes give the same product in both.
double sampleIncrement(int mode, float p) {
    if (mode == 0) return pitch::octaveIncrement<pitch::Rounding::Floor>(*tables, p);
    return static_cast<double>(p) * linearFactor(mode);
}
}  // namespace

// Rate and block size are not set here: the rig must already have been built with the scenario's
// own, or the model renders something else.
void apply(const Scenario& s, zrtest::Rig& rig) {
    auto set = [&](const std::string& pin, const Input& in) {
        if (in.streams) rig.stream(pin, in.f);
        else rig.value(pin, in.value);
    };
    set("Pitch", s.pitch);
    set("Phase:+/-10", s.phase);
    set("Sync", s.sync);
    for (int h = 0; h < 8; ++h) set("Level " + std::to_string(h + 1), s.level[h]);
    rig.list("Pitch Mode", s.pitchMode);
    rig.list("Pitch Mod Accuracy", s.pitchAccuracy);
    rig.list("Level Mod Accuracy", s.levelAccuracy);
    rig.list("Sync Accuracy", s.syncAccuracy);
    rig.list("Limit Freq?", s.limitFreq);
    rig.list("Active Harmonics", s.activeHarmonics);
    rig.list("Sound Quality", s.soundQuality);
    rig.panel("Freq Limit (Hz)", s.freqLimitPanel);
    rig.list("Active", 1);
}

std::vector<float> reference(const Scenario& s, int64_t n) {
    tables = &pitch::tablesFor(s.rate);
    bool anyLevelStreams = false;
    for (const Input& l : s.level) anyLevelStreams = anyLevelStreams || l.streams;
    const bool pitchPerSample = s.pitchAccuracy != 0 && s.pitch.streams;
    const bool levelsPerSample = s.levelAccuracy != 0 && anyLevelStreams;
    // The list value counts from 0: 7 gives 8 harmonics, -3 clamps to 1 and 12 to 8.
    const int harmonics = std::clamp(s.activeHarmonics + 1, 1, 8);

    double phi = 0.0;
    // Starting below zero makes a streamed sync that is positive at clock 0 count as an edge.
    float previousSync = -1.0f;
    if (!s.sync.streams) previousSync = s.sync.value;
    int kept = 8;
    double level[8] = {};
    double inc = 0.0;
    // A call (or a stretch after a sync edge) reads its once-per-call values at its start.
    auto startCall = [&](int64_t c) {
        // Dropping whole cycles changes no sine, since each harmonic multiplies the phase by an
        // integer, and it keeps the phase small.
        phi -= std::floor(phi);
        const float p = s.pitch.at(c);
        kept = std::min(s.keptFor ? s.keptFor(p) : 8, harmonics);
        for (int h = 0; h < 8; ++h) level[h] = s.level[h].at(c);
        inc = callIncrement(s.pitchMode, p);
    };

    std::vector<float> out(static_cast<size_t>(n));
    for (int64_t c = 0; c < n; ++c) {
        if (c % s.block == 0) startCall(c);
        if (s.sync.streams) {
            const float v = s.sync.at(c);
            // Written as a negation so that a NaN previous sample still allows an edge.
            if (!(previousSync > 0.0f) && v > 0.0f) {
                startCall(c);
                if (s.syncAccuracy == 0) {
                    phi = 0.0;
                } else {
                    // The fraction of a sample since the line crossed zero: from -0.2 to 0.6 it is
                    // 0.6 / 0.8 = 0.75, so the phase starts at 0.75 of an increment.
                    const double t = static_cast<double>(v) / (static_cast<double>(v) - previousSync);
                    phi = static_cast<float>(t * callIncrement(s.pitchMode, s.pitch.at(c)));
                }
            }
            previousSync = v;
        }
        const double m = s.phase.at(c);
        double sum = 0.0;
        for (int h = 0; h < kept; ++h) {
            const double l = levelsPerSample ? s.level[h].at(c) : level[h];
            sum += l * std::sin(kTwoPi * (h + 1) * (phi + m));
        }
        out[static_cast<size_t>(c)] = static_cast<float>(sum);
        // Advancing after the output lets an edge sample sound at exactly the phase the edge
        // placed.
        phi += pitchPerSample ? sampleIncrement(s.pitchMode, s.pitch.at(c)) : inc;
    }
    return out;
}

// Harmonic 8 at level 1 on 1024 entries adds 64 * (pi/1024)^2, about 6.0e-4.
double tableTolerance(int tableSize, const double maxLevel[8]) {
    const double step = M_PI / tableSize;
    double t = 1e-6;
    for (int h = 0; h < 8; ++h) t += maxLevel[h] * (h + 1) * (h + 1) * step * step;
    return t;
}

double tolerance(const Scenario& s, int64_t n) {
    double maxLevel[8] = {};
    // Static levels need one reading; streaming ones are scanned over all n clocks for their
    // largest magnitude.
    for (int h = 0; h < 8; ++h)
        for (int64_t c = 0; c < (s.level[h].streams ? n : 1); ++c)
            maxLevel[h] = std::max(maxLevel[h], std::fabs(static_cast<double>(s.level[h].at(c))));
    return tableTolerance(s.soundQuality == 1 ? 8192 : 1024, maxLevel);
}

Deviation deviation(const std::vector<float>& a, const std::vector<float>& b, int64_t from, int64_t to) {
    if (to < 0) to = static_cast<int64_t>(std::min(a.size(), b.size()));
    Deviation d;
    for (int64_t c = from; c < to; ++c) {
        const double e = std::fabs(static_cast<double>(a[static_cast<size_t>(c)]) - b[static_cast<size_t>(c)]);
        // A NaN difference also enters here and then stays in max, so an upper-bound check on it
        // fails instead of passing unnoticed.
        if (!(e <= d.max)) {
            d.max = e;
            d.at = c;
        }
    }
    return d;
}

double amplitudeAt(const std::vector<float>& x, double hz, double rate) {
    std::complex<double> acc = 0.0;
    for (size_t c = 0; c < x.size(); ++c)
        acc += static_cast<double>(x[c]) * std::polar(1.0, -kTwoPi * hz * static_cast<double>(c) / rate);
    // A real sine splits evenly between hz and -hz, hence the factor 2.
    return 2.0 * std::abs(acc) / static_cast<double>(x.size());
}

}  // namespace sotest
