#include "host/signal_shapes.h"

#include <cmath>

namespace host {

namespace {

// A whole number below 2^53 as a double, exactly, from two 26/27-bit halves: only 32-bit
// conversions, which both builds do in one SSE2 instruction (a 64-bit one would be a library
// call or the x87 unit on the 32-bit build).
double exactDouble(uint64_t v) {
    const auto high = static_cast<int32_t>(v >> 26);
    const auto low = static_cast<int32_t>(v & ((uint64_t{1} << 26) - 1));
    return static_cast<double>(high) * 67108864.0 + static_cast<double>(low);
}

// sin(t) for t in [0, pi/2]: its Taylor series to t^19, whose remainder there is below 3e-16
// (so the peak does not overshoot 1). Horner's rule in t^2, every operation plain IEEE double.
double sineQuarter(double t) {
    constexpr double c3 = -1.0 / 6.0;
    constexpr double c5 = 1.0 / 120.0;
    constexpr double c7 = -1.0 / 5040.0;
    constexpr double c9 = 1.0 / 362880.0;
    constexpr double c11 = -1.0 / 39916800.0;
    constexpr double c13 = 1.0 / 6227020800.0;
    constexpr double c15 = -1.0 / 1307674368000.0;
    constexpr double c17 = 1.0 / 355687428096000.0;
    constexpr double c19 = -1.0 / 121645100408832000.0;
    const double t2 = t * t;
    const double p = c15 + t2 * (c17 + t2 * c19);
    return t + t * t2 * (c3 + t2 * (c5 + t2 * (c7 + t2 * (c9 + t2 * (c11 + t2 * (c13 + t2 * p))))));
}

constexpr uint64_t kHalfCycle = uint64_t{1} << 63;
constexpr uint64_t kQuarterCycle = uint64_t{1} << 62;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The clock as a double; clocks are never negative (a negative one counts as 0).
double clockValue(int64_t c) { return exactDouble(static_cast<uint64_t>(c < 0 ? 0 : c)); }

// floor(x), exactly, by adding and taking away 2^52 (with x's sign): below 2^52 that rounds x
// to the nearest whole number, which is one too high where it rounded up. From 2^52 on every
// double is whole; a NaN stays NaN.
double floorOf(double x) {
    constexpr double kWhole = 4503599627370496.0;  // 2^52
    if (!(std::fabs(x) < kWhole)) return x;
    const double magic = x < 0 ? -kWhole : kWhole;
    const double nearest = (x + magic) - magic;
    return nearest > x ? nearest - 1.0 : nearest;
}

}  // namespace

uint64_t phaseStep(double hz, double sampleRate) {
    const double cycles = hz / sampleRate;
    const double fraction = cycles - std::floor(cycles);  // [0, 1]: once per signal, not per sample
    // fraction * 2^64 as an integer, split so that no conversion leaves the 32-bit range:
    // the top 32 bits, then the next 32 of what is left (a fraction of 1 - 2^-53 rounds to 1).
    if (!(fraction < 1.0)) return 0;
    const double top = std::floor(fraction * 4294967296.0);
    const double rest = (fraction * 4294967296.0 - top) * 4294967296.0;
    return (static_cast<uint64_t>(static_cast<uint32_t>(top)) << 32) |
           static_cast<uint64_t>(static_cast<uint32_t>(std::floor(rest)));
}

double sineOfPhase(uint64_t phase) {
    // The second half cycle is the first, negated; within a half, the second quarter mirrors
    // the first: q in [0, 2^62], a quarter cycle at most.
    const bool negative = phase >= kHalfCycle;
    uint64_t q = phase & (kHalfCycle - 1);
    if (q > kQuarterCycle) q = kHalfCycle - q;
    // q / 2^64 cycles; the top 53 bits of q are exact in a double (q >> 10 <= 2^52).
    const double t = kTwoPi * (exactDouble(q >> 10) * 0x1p-54);
    const double s = sineQuarter(t);
    return negative ? -s : s;
}

Signal sineSignal(double hz, double amplitude, double offset, double sampleRate) {
    const uint64_t step = phaseStep(hz, sampleRate);
    auto at = [=](uint64_t phase) { return static_cast<float>(amplitude * sineOfPhase(phase) + offset); };
    // The phase of clock c is c * step modulo 2^64, in unsigned arithmetic, which wraps exactly.
    return Signal::streaming(
        [=](int64_t c) { return at(static_cast<uint64_t>(c) * step); },
        [=](int64_t first, float* out, int32_t count) {
            uint64_t phase = static_cast<uint64_t>(first) * step;
            for (int32_t i = 0; i < count; ++i, phase += step) out[i] = at(phase);
        });
}

Signal squareSignal(double hz, double low, double high, double sampleRate) {
    const auto lowSample = static_cast<float>(low), highSample = static_cast<float>(high);
    // The cycles as clock * hz / sampleRate: exact wherever the product is (whole hertz), so
    // that an edge falls on the clock where the half cycle is exactly complete.
    auto at = [=](int64_t c) {
        const double cycles = clockValue(c) * hz / sampleRate;
        return cycles - floorOf(cycles) < 0.5 ? highSample : lowSample;
    };
    return Signal::streaming(at, [=](int64_t first, float* out, int32_t count) {
        for (int32_t i = 0; i < count; ++i) out[i] = at(first + i);
    });
}

Signal rampSignal(double from, double to, int64_t totalSamples) {
    const double span = totalSamples > 1 ? static_cast<double>(totalSamples - 1) : 1.0;
    auto at = [=](int64_t c) { return static_cast<float>(from + (to - from) * (clockValue(c) / span)); };
    return Signal::streaming(at, [=](int64_t first, float* out, int32_t count) {
        for (int32_t i = 0; i < count; ++i) out[i] = at(first + i);
    });
}

namespace {

// splitmix64: a well-mixed 64-bit value per clock, so noise needs no state.
uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

Signal noiseSignal(double amplitude, uint64_t seed) {
    auto at = [=](int64_t c) {
        const uint64_t r = mix(seed * 0x100000001B3ull ^ static_cast<uint64_t>(c));
        const double u = exactDouble(r >> 11) * 0x1p-53;  // [0, 1)
        return static_cast<float>(amplitude * (2.0 * u - 1.0));
    };
    return Signal::streaming(at, [=](int64_t first, float* out, int32_t count) {
        for (int32_t i = 0; i < count; ++i) out[i] = at(first + i);
    });
}

}  // namespace host
