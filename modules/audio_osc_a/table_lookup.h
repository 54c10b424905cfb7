// Reading a 513-point table row at a phase in cycles, by linear interpolation.
#ifndef MODULES_AUDIO_OSC_A_TABLE_LOOKUP_H
#define MODULES_AUDIO_OSC_A_TABLE_LOOKUP_H

#include <cstdint>

namespace osc_a {

// A phase located in a row: point index j (0..511) and the fraction f in [0, 1) towards j + 1.
struct TablePoint {
    int32_t j;
    double f;
};

// Bound of z = 512 y before its conversion to an integer. Any phase the oscillator reaches in
// one call stays far inside it; a NaN or huge phase (from a NaN or huge modulation input, or
// an absurd pitch) would make the float-to-integer conversion undefined, so z is clamped into
// the 32-bit range first (NaN takes the lower bound). Two compares; nothing changes inside.
inline constexpr double kPointLimit = 1073741824.0;  // 2^30 points

inline TablePoint locate(double phaseCycles) {
    double z = 512.0 * phaseCycles;
    z = z >= -kPointLimit ? z : -kPointLimit;
    z = z <= kPointLimit ? z : kPointLimit;
    // Floor without a library call: truncate, then step down for negative non-integers.
    int32_t i = static_cast<int32_t>(z);
    i -= static_cast<int32_t>(z < static_cast<double>(i));
    return TablePoint{i & 511, z - i};  // two's complement mask wraps the cycle
}

// Point 512 of a row repeats point 0, so j + 1 is always inside the row.
inline double read(const float* row, TablePoint p) {
    const double a = row[p.j];
    return a + p.f * (static_cast<double>(row[p.j + 1]) - a);
}

inline double lookup(const float* row, double phaseCycles) { return read(row, locate(phaseCycles)); }

}  // namespace osc_a

#endif
