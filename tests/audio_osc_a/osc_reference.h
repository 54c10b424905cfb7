// An independent model of the oscillator, written from its description: the tables read from
// the host's shared blocks, the lookup, the wave modes, the harmonic limit, the pitch classes
// and the sync wrappers, over the same process calls as the host makes (one per block).
#ifndef TESTS_AUDIO_OSC_A_OSC_REFERENCE_H
#define TESTS_AUDIO_OSC_A_OSC_REFERENCE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "pitch/pitch_tables.h"

namespace osc_ref {

inline constexpr int64_t kTableFloats = 256 * 516;
inline const char* const kBlockNames[11] = {
    nullptr,          "ZR_OSC_A_SAW",   "ZR_OSC_A_RAMP",   "ZR_OSC_A_SOFT_RAMP",
    "ZR_OSC_A_PEAK_RAMP", "ZR_OSC_A_SQUARE", "ZR_OSC_A_TRI", "ZR_OSC_A_PEAKS",
    "ZR_OSC_A_OCTAVA", "ZR_OSC_A_CLUST1", "ZR_OSC_A_CLUST2"};

// 0.5 sin(2 pi i / 512), with 1/512 a float and 2 pi a double.
inline const std::vector<float>& sineTable() {
    static const std::vector<float> t = [] {
        std::vector<float> v(513);
        for (int i = 0; i <= 512; ++i)
            v[static_cast<size_t>(i)] = static_cast<float>(
                std::sin(i * static_cast<double>(1.0f / 512.0f) * 6.283185307179586) * 0.5);
        return v;
    }();
    return t;
}

// A filled harmonic table of the given host (it must exist already).
inline const float* harmonicTable(host::Host& h, int waveform) {
    return h.sharedBlock(kBlockNames[waveform], -1.0f, kTableFloats).first;
}

// The row a slot reads: the sine table has one row.
inline const float* slotRow(host::Host& h, int waveform, int harmonics) {
    if (waveform == 0) return sineTable().data();
    return harmonicTable(h, waveform) + 516 * (harmonics - 1);
}

inline double lookup(const float* row, double y) {
    const double z = 512.0 * y;
    const double i = std::floor(z);
    const double f = z - i;
    const auto j = static_cast<int>(static_cast<int64_t>(i) & 511);
    return row[j] + f * (static_cast<double>(row[j + 1]) - row[j]);
}

inline double mode(int waveMode, const float* a, const float* b, double phi, double x) {
    switch (waveMode) {
    case 0: return lookup(a, phi + x);
    case 1: return lookup(a, phi + x) + lookup(b, phi + x);
    case 2: return lookup(a, phi + x) - lookup(b, phi + x);
    case 3: return lookup(a, phi) * (1.0 - x) + lookup(b, phi) * x;
    case 4: return lookup(a, phi) + lookup(b, phi + x);
    case 5: return lookup(a, phi) - lookup(b, phi + x);
    case 6: return 2.0 * lookup(a, phi) * lookup(b, phi + x);
    case 7: return lookup(a, phi) + 2.0 * lookup(a, phi) * lookup(b, phi + x);
    case 8: return lookup(a, phi + x * lookup(b, phi));
    default: return lookup(a, x);
    }
}

// q = trunc(limit / f0): 0 -> 1, 1..255 -> q, otherwise 256.
inline int harmonicLimit(bool on, double limitHz, double f0) {
    if (!on) return 256;
    const double r = limitHz / f0;
    const double q = std::trunc(r);
    if (std::isnan(q)) return 256;
    if (q == 0.0) return 1;
    if (q >= 1.0 && q <= 255.0) return static_cast<int>(q);
    return 256;
}

inline double limitFrequency(float p, int pitchMode) {
    if (pitchMode == 2) return 10.0 * p;
    if (pitchMode == 1) return 10000.0 * p;
    // The table entry of the nearest tenth of a semitone, stored as a float.
    const double i = std::nearbyint(1200.0 * p + 3600.0);
    const auto e = static_cast<float>((i - 3600.0) / 120.0);
    return static_cast<float>(13.75 * std::pow(2.0, static_cast<double>(e)));
}

struct OscSetup {
    int waveMode = 0;
    int waveformA = 0, waveformB = 0;
    int harmonicsA = 256, harmonicsB = 256;
    bool limitOn = true;
    float limitHz = 20000.0f;
    int pitchMode = 0;
    bool highAccuracy = true;
    bool syncHigh = true;
    float rate = 48000.0f;
    int block = 64;
    // Inputs as functions of the sample clock, and whether they stream.
    std::function<float(int64_t)> pitch = [](int64_t) { return 0.5f; };
    bool pitchStreams = false;
    std::function<float(int64_t)> mod = [](int64_t) { return 0.0f; };
    bool modStreams = false;
    std::function<float(int64_t)> sync = [](int64_t) { return 0.0f; };
    bool syncStreams = false;
};

// Renders n samples from open, one call per block (no events after clock 0).
inline std::vector<float> render(host::Host& h, const OscSetup& k, int64_t n) {
    const pitch::RateTables& tables = pitch::tablesFor(k.rate);
    const double factor = k.pitchMode == 1 || k.pitchMode == 2 ? pitch::linearFactor(tables, k.pitchMode) : 0.0;
    auto octave = [&tables](float p, pitch::Rounding r) { return pitch::octaveIncrement(tables, p, r); };
    const int pitchClass = k.highAccuracy && k.pitchStreams ? (k.pitchMode == 0 ? 2 : 1) : 0;
    const float pStatic = k.pitch(0);
    const double staticIncrement =
        k.pitchMode == 0 ? octave(pStatic, pitch::Rounding::Nearest) : pStatic * factor;
    const float modStatic = k.mod(0);
    auto x = [&](int64_t c) -> double { return k.modStreams ? k.mod(c) : modStatic; };
    // A static input holds its value at clock 0 in every sample of its buffer.
    auto pitchAt = [&](int64_t c) { return k.pitchStreams ? k.pitch(c) : pStatic; };

    std::vector<float> out(static_cast<size_t>(n));
    double phase = 0.0;
    float previousSync = -1.0f;

    auto segment = [&](int64_t g, int64_t count) {
        if (k.waveMode == 9) {
            const float* a = slotRow(h, k.waveformA, k.harmonicsA);
            for (int64_t c = g; c < g + count; ++c)
                out[static_cast<size_t>(c)] = static_cast<float>(lookup(a, x(c)));
            return;
        }
        const float p0 = pitchAt(g);
        const int lim = harmonicLimit(k.limitOn, k.limitHz, limitFrequency(p0, k.pitchMode));
        const float* a = slotRow(h, k.waveformA, std::min(lim, k.harmonicsA));
        const float* b = slotRow(h, k.waveformB, std::min(lim, k.harmonicsB));
        double blockInc = staticIncrement;
        if (k.pitchStreams)
            blockInc = k.pitchMode == 0 ? octave(p0, pitch::Rounding::Nearest) : p0 * factor;
        double phi = phase;
        for (int64_t c = g; c < g + count; ++c) {
            out[static_cast<size_t>(c)] = static_cast<float>(mode(k.waveMode, a, b, phi, x(c)));
            if (pitchClass == 0) phi += blockInc;
            if (pitchClass == 1) phi += pitchAt(c) * factor;
            if (pitchClass == 2) phi += octave(pitchAt(c), pitch::Rounding::Floor);
        }
        phase = phi - std::floor(phi);
    };

    for (int64_t start = 0; start < n; start += k.block) {
        const int64_t end = std::min<int64_t>(start + k.block, n);
        if (!k.syncStreams) {
            segment(start, end - start);
            continue;
        }
        int64_t g = start;
        for (int64_t c = start; c < end; ++c) {
            const float s = k.sync(c);
            if (previousSync <= 0.0f && s > 0.0f) {
                if (c > g) segment(g, c - g);
                const double t = static_cast<double>(s) / (static_cast<double>(s) - previousSync);
                double reset = 0.0;
                if (k.syncHigh && k.pitchMode == 0) reset = t * octave(pitchAt(c), pitch::Rounding::Nearest);
                if (k.syncHigh && k.pitchMode != 0) reset = t * pitchAt(c) * factor;
                phase = static_cast<float>(reset);
                g = c;
            }
            previousSync = s;
        }
        if (g < end) segment(g, end - g);
    }
    return out;
}

}  // namespace osc_ref

#endif
