// Rounding without the maths library: bit for bit what std::nearbyint and std::floor give, and
// the 32-bit way of the wide table position what the 64-bit conversion gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/floor_split.h"
#include "dsp/whole_numbers.h"

namespace {

bool sameBits(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every edge the rounding has (zeros, halves, the binades around 2^51..2^53, the extremes), and
// random doubles of every size and sign.
std::vector<double> testValues() {
    std::vector<double> v = {0.0, -0.0, 0.25, -0.25, 0.5, -0.5, 0.75, -0.75, 1.5, -1.5, 2.5, -2.5,
                             std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(), 7935.5 - 0x1p-40, -7680.5, 7199.5};
    for (int e : {30, 31, 32, 50, 51, 52, 53, 54, 63})
        for (double d : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
            v.push_back(std::ldexp(1.0, e) + d);
            v.push_back(-std::ldexp(1.0, e) + d);
            v.push_back(std::nextafter(std::ldexp(1.0, e), 0.0));
            v.push_back(-std::nextafter(std::ldexp(1.0, e), 0.0));
        }
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> exponent(-60, 70);
    std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
    for (int i = 0; i < 200000; ++i) v.push_back(std::ldexp(mantissa(rng), exponent(rng)));
    for (int i = 0; i < 20000; ++i) v.push_back(std::round(mantissa(rng) * 1000.0) / 2.0);  // many ties
    return v;
}

TEST(WholeNumbers, NearestAndFloorAreTheLibrarysToTheBit) {
    for (double x : testValues()) {
        ASSERT_TRUE(sameBits(dsp::nearestWhole(x), std::nearbyint(x))) << x;
        ASSERT_TRUE(sameBits(dsp::floorWhole(x), std::floor(x))) << x;
    }
}

TEST(WholeNumbers, TheWideTablePositionIsTheSixtyFourBitOne) {
    // The spectral oscillator's bounds, and tighter ones inside the 32-bit range.
    for (double limit : {4503599627370496.0, 3000000000.0, 1000.0}) {
        for (double x : testValues()) {
            const auto a = dsp::floorSplit64(x, -limit, limit);
            const auto b = dsp::floorSplit<int64_t>(x, -limit, limit);
            ASSERT_EQ(a.index, b.index) << x << " within " << limit;
            ASSERT_TRUE(sameBits(a.fraction, b.fraction)) << x << " within " << limit;
        }
    }
}

}  // namespace
