/*
 * Computes the expected side of the oscillator tests in double precision, one sample at a time.
 * The block-rate functions turn increment and offsets into 32-bit phase words, step them by
 * unsigned addition, so that overflow is the wrap of a whole cycle, and read the table at each
 * word. amplitudeAt instead measures given samples.
 */
#include "tests/multi_osc/reference.h"

#include <cmath>

#include "pitch/pitch_tables.h"

namespace ref {

const pitch::RateTables& pitchTables() { return pitch::tablesFor(kRate); }

double readFloat(const float* t, double y) {
    const double i = std::floor(y);
    // The mask also wraps negative phases: y = -0.25 floors to -1, which gives entry 511 with
    // fraction 0.75.
    const int k = static_cast<int>(static_cast<int64_t>(i) & 511);
    return t[k] + (static_cast<double>(t[k + 1]) - t[k]) * (y - i);
}

double readWord(const float* t, uint32_t a) {
    // The top 9 bits pick one of 512 entries and the low 23 the fraction. Entry 511 interpolates
    // towards t[512], so the table needs 513 readable values.
    const int k = static_cast<int>(a >> 23);
    const double f = static_cast<double>(a & 0x7FFFFF) / 8388608.0;
    return t[k] + (static_cast<double>(t[k + 1]) - t[k]) * f;
}

uint32_t word(double v) {
    // Going through int64_t keeps negative phases defined: -0.25 becomes -2^30, whose low word is
    // 0xC0000000, three quarters of a cycle.
    return static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(v * 4294967296.0)));
}

double octaveIncrement(float p) { return pitch::octaveIncrement<pitch::Rounding::Nearest>(pitchTables(), p); }

std::vector<double> blockRatePlain(const float* table, double rootInc, float tuning, float p0,
                                   float level, int n, double phase0) {
    std::vector<double> out(static_cast<size_t>(n));
    const uint32_t step = word(10.0 * rootInc * tuning);
    uint32_t a = word(phase0 + p0);
    for (int i = 0; i < n; ++i, a += step) out[static_cast<size_t>(i)] = readWord(table, a) * level;
    return out;
}

std::vector<double> blockRatePulse(const float* table, double rootInc, float tuning, float p0,
                                   float level, int n) {
    std::vector<double> out(static_cast<size_t>(n));
    const uint32_t step = word(10.0 * rootInc * tuning), w = word(p0);
    uint32_t a = 0;
    for (int i = 0; i < n; ++i, a += step)
        out[static_cast<size_t>(i)] = (readWord(table, a + w) - readWord(table, a)) * level;
    return out;
}

double amplitudeAt(const std::vector<float>& x, double hz, double rate) {
    double re = 0, im = 0;
    const double w = 2.0 * M_PI * hz / rate;
    for (size_t n = 0; n < x.size(); ++n) {
        re += x[n] * std::cos(w * static_cast<double>(n));
        im += x[n] * std::sin(w * static_cast<double>(n));
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(x.size());
}

}  // namespace ref
