// The output sample: a float input times a float gain, rounded to float. A float multiply with
// a denormal operand or result is finished in microcode, at many times its usual cost (the
// cycle routines took up to 2.2 times as long on input at denormal levels). Products with
// such inputs are therefore formed in double, where they are exact, and rounded once to
// float: the same float as the float multiply, without a denormal operation. Written with SSE2
// instructions, since the compiler rightly turns the plain double expression back into a
// float multiply. Which way a call goes is chosen once per call, from its input.
#ifndef MODULES_LINE_DROP_GAIN_PRODUCT_H
#define MODULES_LINE_DROP_GAIN_PRODUCT_H

#include <cstdint>
#include <cstring>

#include "dsp/simd.h"

namespace line_drop {

enum class Products {
    Float,  // inputs all 0 or at least 2^-80: the float multiply meets no denormal
    Double  // some input is tiny: through double
};

template <Products P>
inline float gainProduct(float x, float gain) {
#ifdef ZR_SSE2
    if constexpr (P == Products::Double) {
        const __m128d p = _mm_mul_sd(_mm_cvtss_sd(_mm_setzero_pd(), _mm_set_ss(x)),
                                     _mm_cvtss_sd(_mm_setzero_pd(), _mm_set_ss(gain)));
        return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), p));
    }
#endif
    return x * gain;
}

// Whether a nonzero value of magnitude below 2^-80 is among x[0..count): then a product with
// a gain (at least 2^-20 while it fades, or the drop-out level) may leave the normal floats.
// Compared as integers, since a float compare of a denormal costs as a multiply does.
inline bool holdsTinyValues(const float* x, int32_t count) {
    constexpr uint32_t kTinyBits = 0x17800000u;  // 2^-80
    uint32_t tiny = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, x + i, sizeof bits);
        const uint32_t magnitude = bits & 0x7FFFFFFFu;
        tiny |= static_cast<uint32_t>(magnitude - 1u < kTinyBits - 1u);  // 0 < magnitude < 2^-80
    }
    return tiny != 0;
}

}  // namespace line_drop

#endif
