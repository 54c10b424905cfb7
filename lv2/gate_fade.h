// The Gate of an instrument plug-in: its output faded in over a few milliseconds while a key
// is held and out while none is, linearly, counted in samples. `level` runs from 0 (silent)
// to `steps` (full: the samples pass unchanged); the gain at a level is level / steps, so a
// fade from silence to full takes `steps` samples, the first one at 1 / steps.
#ifndef LV2_GATE_FADE_H
#define LV2_GATE_FADE_H

#include <algorithm>
#include <cstdint>

namespace bridge {

struct GateFade {
    int32_t steps = 1;
    float perStep = 1.0f;  // 1 / steps

    explicit GateFade(int32_t fadeSamples = 1)
        : steps(std::max<int32_t>(1, fadeSamples)), perStep(1.0f / static_cast<float>(steps)) {}

    // Applies `n` samples of the fade from `level` to x (null: nothing to apply); returns the
    // level after them.
    int32_t apply(float* x, int32_t n, int32_t level, bool held) const {
        if (held) {
            const int32_t ramp = std::min(n, steps - level);
            if (x != nullptr)
                for (int32_t k = 0; k < ramp; ++k) x[k] *= static_cast<float>(level + k + 1) * perStep;
            return level + std::max(ramp, 0);
        }
        const int32_t ramp = std::min(n, level);
        if (x != nullptr) {
            for (int32_t k = 0; k < ramp; ++k) x[k] *= static_cast<float>(level - k - 1) * perStep;
            std::fill(x + ramp, x + n, 0.0f);
        }
        return level - ramp;
    }
};

}  // namespace bridge

#endif
