// The loops of vol_add's ten process functions as free functions over a stretch of buffers,
// which the module's process functions call and a test or a benchmark can run without a module.
#ifndef MODULES_VOL_ADD_KERNELS_H
#define MODULES_VOL_ADD_KERNELS_H

#include <algorithm>
#include <cstdint>

namespace vol_add {

// The per-sample formula of each process function.
enum class Formula {
    Zero,                 // 0
    CopyAdd,              // Add[i]
    CopySignal,           // Signal_In[i], bit for bit
    Scale,                // Signal_In[i] * L
    ScaleSquared,         // Signal_In[i] * (L * L)
    GainPlusAdd,          // gain + Add[i]
    ScaleAdd,             // Signal_In[i] * Level[i] + Add[i]
    ScaleSquaredAdd,      // Signal_In[i] * (Level[i] * Level[i]) + Add[i]
    ScaleAddValue,        // addValue + Signal_In[i] * L
    ScaleSquaredAddValue  // addValue + Signal_In[i] * (L * L)
};

// The stretch's buffers, each from its first sample, and its length.
struct Stretch {
    const float* signal;
    const float* level;
    const float* add;
    float* out;
    int32_t n;
};

// What the formulas take from the static inputs: the gain (level, or its square, times the
// signal), the Add value, and whether Level streams (L is then Level[i], else Level[0]).
struct Constants {
    float gain;
    float addValue;
    bool levelStreaming;
};

// Rounding: a single product or sum of two floats formed in double and rounded to float equals
// the float operation, so those forms use float arithmetic; the squared forms and the
// multiply-adds keep double intermediates, rounded once per output sample.
template <Formula F>
inline void runKernel(const Stretch& stretch, const Constants& c) {
    const int32_t n = stretch.n;
    const float* s = stretch.signal;
    const float* lv = stretch.level;
    const float* a = stretch.add;
    float* o = stretch.out;

    // The copies are loops, not library calls: a pin's buffer is either another's or apart
    // from it, so a forward copy is exact, and a short one inline beats the call (on Windows
    // under Wine by a factor of three).
    if constexpr (F == Formula::Zero) {
        std::fill(o, o + n, 0.0f);
    } else if constexpr (F == Formula::CopyAdd) {
        for (int32_t i = 0; i < n; ++i) o[i] = a[i];
    } else if constexpr (F == Formula::CopySignal) {
        for (int32_t i = 0; i < n; ++i) o[i] = s[i];
    } else if constexpr (F == Formula::GainPlusAdd) {
        const float g = c.gain;
        for (int32_t i = 0; i < n; ++i) o[i] = g + a[i];
    } else if constexpr (F == Formula::ScaleAdd) {
        for (int32_t i = 0; i < n; ++i)
            o[i] = static_cast<float>(static_cast<double>(s[i]) * lv[i] + a[i]);
    } else if constexpr (F == Formula::ScaleSquaredAdd) {
        for (int32_t i = 0; i < n; ++i) {
            const double l = lv[i];
            o[i] = static_cast<float>(s[i] * (l * l) + a[i]);
        }
    } else if (c.levelStreaming) {
        // The level forms take Level[i] per sample while it streams, else the stretch's first
        // Level sample once.
        const double addV = c.addValue;
        for (int32_t i = 0; i < n; ++i) {
            const double l = lv[i];
            if constexpr (F == Formula::Scale) o[i] = s[i] * lv[i];
            if constexpr (F == Formula::ScaleSquared) o[i] = static_cast<float>(s[i] * (l * l));
            if constexpr (F == Formula::ScaleAddValue) o[i] = static_cast<float>(addV + s[i] * l);
            if constexpr (F == Formula::ScaleSquaredAddValue)
                o[i] = static_cast<float>(addV + s[i] * (l * l));
        }
    } else {
        const float lf = lv[0];
        const double l = lf;
        const double ll = l * l;
        const double addV = c.addValue;
        for (int32_t i = 0; i < n; ++i) {
            if constexpr (F == Formula::Scale) o[i] = s[i] * lf;
            if constexpr (F == Formula::ScaleSquared) o[i] = static_cast<float>(s[i] * ll);
            if constexpr (F == Formula::ScaleAddValue) o[i] = static_cast<float>(addV + s[i] * l);
            if constexpr (F == Formula::ScaleSquaredAddValue)
                o[i] = static_cast<float>(addV + s[i] * ll);
        }
    }
}

}  // namespace vol_add

#endif
