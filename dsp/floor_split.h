// The table position every oscillator reads at: floor(x) as an integer and the fraction above
// it. x is first limited to [lo, hi], a NaN taking lo, so that the float-to-integer conversion
// is always in range (out of range it is undefined). Branch-free: a max, a min, a truncation
// and one compare.
#ifndef DSP_FLOOR_SPLIT_H
#define DSP_FLOOR_SPLIT_H

#include <algorithm>
#include <cstdint>

namespace dsp {

// The widest bounds for a 32-bit floor: every x whose floor fits a 32-bit integer lies inside,
// from -2^31 up to the largest double below 2^31 (doubles there are 2^-22 apart), so table
// positions fold exactly across the whole 32-bit range and only what lies beyond is clamped.
inline constexpr double kInt32FloorLow = -2147483648.0;
inline constexpr double kInt32FloorHigh = 2147483648.0 - 0x1p-22;

template <class Int>
struct FloorSplit {
    Int index;        // floor(x), clamped
    double fraction;  // x - index, in [0, 1)
};

// lo and hi must lie inside Int's range.
template <class Int = int32_t>
inline FloorSplit<Int> floorSplit(double x, double lo, double hi) {
    x = std::min(std::max(lo, x), hi);  // std::max(lo, NaN) is lo
    Int i = static_cast<Int>(x);        // truncation toward zero; one less below: the floor
    i -= static_cast<Int>(x < static_cast<double>(i));
    return {i, x - static_cast<double>(i)};
}

// floorSplit<int64_t>, converted in 32 bits wherever the floor fits them: a 32-bit build has
// no instruction for the 64-bit conversion (it takes the x87 unit and two changes of its
// control word). Both ways give the same index and fraction; only an x whose floor leaves the
// 32-bit range takes the 64-bit one.
inline FloorSplit<int64_t> floorSplit64(double x, double lo, double hi) {
    x = std::min(std::max(lo, x), hi);
    if (x >= kInt32FloorLow && x <= kInt32FloorHigh) {
        const FloorSplit<int32_t> s = floorSplit<int32_t>(x, kInt32FloorLow, kInt32FloorHigh);
        return {s.index, s.fraction};
    }
    return floorSplit<int64_t>(x, lo, hi);
}

}  // namespace dsp

#endif
