/*
 * Computes a sine cycle and sums scaled copies of it into tables whose successive rows each add
 * one harmonic. Data runs one way: raw amplitudes are generated, scaled in place, then combined
 * with a sine the caller must already have filled. Nothing is kept between calls, so equal inputs
 * repeat the same arithmetic.
 */
#include "wavetables/harmonic_recipes.h"

#include <cmath>

namespace wavetables {

void buildSineTable(float* sine) {
    // A power of two, exact in float, so widening it to double adds no error to the phase.
    const float step = 1.0f / 512.0f;
    const double twoPi = 6.283185307179586476925286766559;
    for (int i = 0; i < kSinePoints; ++i)
        sine[i] = static_cast<float>(std::sin(i * static_cast<double>(step) * twoPi) * 0.5);
}

void harmonicAmplitudes(int waveform, float* a) {
    // Running products and the odd-harmonic r and s are 32-bit floats, rounded at each step.
    float soft = 1.0f, peak = 1.0f;
    const float peakFactor = 0.8f;
    float rTriangle = 1.0f, rPeak = 1.0f, sign = 1.0f;
    for (int k = 1; k <= kRows; ++k) {
        const bool odd = (k & 1) != 0;
        const double inverse = 1.0 / k;
        double v = 0.0;
        switch (waveform) {
        case 1: v = -inverse; break;                                 // Saw
        case 2: v = inverse; break;                                  // Ramp
        case 3: v = soft; soft = soft * 0.5f; break;                 // Soft Ramp
        case 4: v = peak; peak = peak * peakFactor; break;           // Peak Ramp
        case 5: v = odd ? inverse : 0.0; break;                      // Square
        case 6:                                                      // Triangle
            if (odd) {
                // r runs 1, 3, 5, so k = 3 gives -1/9; even k leaves r and sign untouched.
                v = sign / (static_cast<double>(rTriangle) * rTriangle);
                rTriangle = rTriangle + 2.0f;
                sign = -sign;
            }
            break;
        case 7:                                                      // Peak
            if (odd) {
                v = sign / (static_cast<double>(rPeak) * rPeak);
                // r runs 1, 1.75, 2.5, so k = 3 gives -1/3.0625.
                rPeak = rPeak + 0.75f;
                sign = -sign;
            }
            break;
        // 4 & 3 is 0, giving 1/4; 6 & 5 is 4, giving 0.
        case 8: v = (k & (k - 1)) == 0 ? inverse : 0.0; break;       // Octava: powers of two
        case 9: v = ((k - 1) % 4 <= 1) ? inverse : 0.0; break;       // Cluster1: 1, 2, 5, 6, ...
        case 10: v = ((k - 1) % 4 == 0 || (k - 1) % 4 == 3) ? inverse : 0.0; break;  // Cluster2
        default: v = 0.0; break;
        }
        a[k - 1] = static_cast<float>(v);
    }
}

void normaliseAmplitudes(float* a) {
    double sum = 0.0;  // each harmonic weighted by 1/k
    for (int k = 1; k <= kRows; ++k) sum += std::fabs(static_cast<double>(a[k - 1])) / k;
    // All-zero amplitudes, as an unlisted waveform yields, stay zero instead of being divided by
    // zero.
    if (sum == 0.0) return;
    const double scale = 1.0 / sum;
    for (int k = 0; k < kRows; ++k) a[k] = static_cast<float>(a[k] * scale);
}

void fillHarmonicTable(float* table, const float* a, const float* sine) {
    // Point 512 masks to index 0, so it equals point 0 exactly and sine[512] is never read.
    for (int i = 0; i <= kCyclePoints; ++i) {
        // (k i) mod 512 formed incrementally, masked to nine bits.
        int index = i & (kCyclePoints - 1);
        double c = static_cast<double>(sine[index]) * a[0];
        table[i] = static_cast<float>(c);
        // The sum stays in double across rows; only the stored copies are rounded to float.
        for (int k = 2; k <= kRows; ++k) {
            // For i = 200 the index goes 200, 400, then 600 & 511 = 88.
            index = (index + i) & (kCyclePoints - 1);
            c += static_cast<double>(sine[index]) * a[k - 1];
            table[(k - 1) * kRowFloats + i] = static_cast<float>(c);
        }
    }
}

void buildHarmonicTable(int waveform, float* table, const float* sine) {
    float amplitudes[kRows];
    harmonicAmplitudes(waveform, amplitudes);
    normaliseAmplitudes(amplitudes);
    fillHarmonicTable(table, amplitudes, sine);
}

}  // namespace wavetables
