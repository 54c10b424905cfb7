// The process functions: silence, and the active / drop-out cycle in its two input kinds.
// Each call is cut into runs that lie inside one phase, so the per-sample loops hold only the
// fade arithmetic; what the input is (streaming or static) is fixed by the template.
#include <algorithm>

#include "modules/line_drop/gain_product.h"
#include "modules/line_drop/line_drop.h"

namespace line_drop {

// Zeros out, cycle frozen; asks to sleep once blockSize samples have passed since In turned
// a static zero, and on every call after that.
void Module::processSilent(int32_t bufferOffset, int32_t sampleFrames) {
    countDownToSleep(sampleFrames);
    writeSilence(out, bufferOffset, sampleFrames);
}

void Module::reportAt(uint32_t clock, int32_t status) {
    // The clock wraps modulo 2^32 as the host's 32-bit clock does (a modular conversion).
    outputPin->transmitStatus(static_cast<int32_t>(clock), status);
}

// Rounding: each step is one sum or one product of two floats; formed in double and rounded
// to a float that equals the float operation, so float arithmetic is used for the gain steps
// and for the products (gain_product.h) unless the call's input is tiny.

template <InputKind K, Products P>
void Module::renderActive(const float* src, float* dst, int32_t count, float x, uint32_t clock) {
    float e = envelope;
    const float step = fadeStep;
    if constexpr (K == InputKind::Streaming) {
        for (int32_t j = 0; j < count; ++j) {
            e = e + step;
            e = e > 1.0f ? 1.0f : e;
            dst[j] = gainProduct<P>(src[j], e);
        }
    } else {
        int32_t j = 0;
        for (; j < count && e != 1.0f; ++j) {
            e = e + step;
            if (e >= 1.0f) {
                e = 1.0f;
                reportAt(clock + static_cast<uint32_t>(j), SE_STATUS_ONE_OFF);
            }
            dst[j] = gainProduct<P>(x, e);
        }
        // At full level the static input is copied bit for bit.
        std::fill(dst + j, dst + count, x);
    }
    envelope = e;
}

template <InputKind K, Products P>
void Module::renderDrop(const float* src, float* dst, int32_t count, float x, uint32_t clock) {
    float e = envelope;
    const float step = fadeStep;
    const float floor = dropLevel;
    if constexpr (K == InputKind::Streaming) {
        for (int32_t j = 0; j < count; ++j) {
            e = e - step;
            e = e < floor ? floor : e;
            dst[j] = gainProduct<P>(src[j], e);
        }
    } else {
        int32_t j = 0;
        for (; j < count && e != floor; ++j) {
            e = e - step;
            if (!(e > floor)) {
                e = floor;
                reportAt(clock + static_cast<uint32_t>(j), SE_STATUS_ONE_OFF);
            }
            dst[j] = gainProduct<P>(x, e);
        }
        std::fill(dst + j, dst + count, gainProduct<P>(x, e));
    }
    envelope = e;
}

template <InputKind K>
void Module::processCycle(int32_t bufferOffset, int32_t sampleFrames) {
    if (sampleFrames <= 0) return;
    const float* src = in + bufferOffset;
    constexpr bool kStatic = K == InputKind::Static;
    const bool tiny = kStatic ? holdsTinyValues(src, 1) : holdsTinyValues(src, sampleFrames);
    if (tiny) runCycle<K, Products::Double>(bufferOffset, sampleFrames);
    else runCycle<K, Products::Float>(bufferOffset, sampleFrames);
}

template <InputKind K, Products P>
void Module::runCycle(int32_t bufferOffset, int32_t sampleFrames) {
    const float* src = in + bufferOffset;
    float* dst = out + bufferOffset;
    constexpr bool kStatic = K == InputKind::Static;
    // A static input is read once per call; its clock advances by one per output sample.
    const float x = kStatic ? src[0] : 0.0f;
    uint32_t clock = kStatic ? static_cast<uint32_t>(SampleClock()) : 0u;

    // Both phases empty: the cycle has no sample to spend and would never leave its reset
    // step. Our choice: the input at the current envelope, the cycle frozen, no report.
    // The lengths change only at status changes, between calls, so once per call suffices.
    if (activeLength <= 0 && dropLength <= 0) {
        const float e = envelope;
        if constexpr (kStatic) {
            std::fill(dst, dst + sampleFrames, gainProduct<P>(x, e));
        } else {
            for (int32_t i = 0; i < sampleFrames; ++i) dst[i] = gainProduct<P>(src[i], e);
        }
        return;
    }

    int32_t i = 0;
    while (i < sampleFrames) {
        int32_t run = 0;
        if (activeCount < activeLength) {
            run = std::min(sampleFrames - i, activeLength - activeCount);
            renderActive<K, P>(src + i, dst + i, run, x, clock);
            activeCount += run;
            // The next phase streams again from its first sample.
            if (kStatic && activeCount == activeLength)
                reportAt(clock + static_cast<uint32_t>(run), SE_STATUS_STREAMING);
        } else if (dropCount < dropLength) {
            run = std::min(sampleFrames - i, dropLength - dropCount);
            renderDrop<K, P>(src + i, dst + i, run, x, clock);
            dropCount += run;
            if (kStatic && dropCount == dropLength)
                reportAt(clock + static_cast<uint32_t>(run), SE_STATUS_STREAMING);
        } else {
            // Both phases used up: the same output sample starts the cycle again.
            activeCount = 0;
            dropCount = 0;
            continue;
        }
        i += run;
        clock += static_cast<uint32_t>(run);
    }
}

template void Module::processCycle<InputKind::Streaming>(int32_t, int32_t);
template void Module::processCycle<InputKind::Static>(int32_t, int32_t);

}  // namespace line_drop
