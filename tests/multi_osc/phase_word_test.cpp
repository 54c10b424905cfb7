// The phase word without a 64-bit conversion: the low 32 bits of llrint(v 2^32), as the word
// was first defined, for every size of phase, both signs, the ties and the reductions beyond
// 2^31 cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "modules/multi_osc/table_reading.h"

namespace {

uint32_t definition(double v) {
    if (!(std::fabs(v) < 2147483648.0)) v = std::isfinite(v) ? v - std::floor(v) : 0.0;
    return static_cast<uint32_t>(static_cast<uint64_t>(std::llrint(v * 4294967296.0)));
}

TEST(PhaseWord, IsTheLowWordOfTheRoundedProduct) {
    std::vector<double> v = {0.0, -0.0, 0.5, -0.5, 0x1p-33, -0x1p-33, 0x1.8p-32, -0x1.8p-32, 0x1p-32 * 2.5,
                             1.0 - 0x1p-53, -1.0 + 0x1p-53, 2147483647.75, -2147483647.75, 2147483648.0,
                             -2147483648.0, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 rng(3);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
    std::uniform_int_distribution<int64_t> whole(-(int64_t{1} << 52), int64_t{1} << 52);
    for (int i = 0; i < 200000; ++i) v.push_back(std::ldexp(mantissa(rng), exponent(rng)));
    for (int i = 0; i < 20000; ++i) v.push_back(std::ldexp(static_cast<double>(whole(rng)) + 0.5, -33));  // ties
    for (double x : v) ASSERT_EQ(multi_osc::phaseWord(x), definition(x)) << x;
}

}  // namespace
