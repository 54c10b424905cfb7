#include "modules/spectral_osc8/spectral_tables.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace spectral_osc8 {

float semitoneFrequencyTable[kSemitoneEntries] = {};

namespace {

CycleTable<kNormalTableSize> normalTable;
CycleTable<kHighTableSize> highTable;

template <int32_t N>
void buildCycleTable(CycleTable<N>& t) {
    constexpr double kTwoPi = 6.283185307179586476925286766559;
    for (int32_t i = 0; i <= N; ++i) {
        const double angle = static_cast<double>(i) / N * kTwoPi;
        t.sine[i] = static_cast<float>(std::sin(angle));
        t.cosine[i] = static_cast<float>(std::cos(angle));
    }
}

void buildSemitoneFrequencyTable() {
    for (int32_t i = 0; i < kSemitoneEntries; ++i) {
        // The exponent is rounded to a float first, the power taken in double.
        const float e = static_cast<float>((i - kSemitoneZero) * (1.0 / 12.0));
        semitoneFrequencyTable[i] = static_cast<float>(13.75 * std::pow(2.0, static_cast<double>(e)));
    }
}

CycleView viewOf(int quality) {
    return quality == 0 ? CycleView{kNormalTableSize, normalTable.sine, normalTable.cosine}
                        : CycleView{kHighTableSize, highTable.sine, highTable.cosine};
}

// Relaxed: the tables are complete before any instance opens (prepareSpectralTables runs in
// every open, and the host hands an instance to its audio thread only after that), so the
// choice carries no data of its own.
std::atomic<int> selectedQuality{0};
std::atomic<float> lastOpenRate{0.0f};

}  // namespace

void prepareSpectralTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        buildCycleTable(normalTable);
        buildCycleTable(highTable);
        buildSemitoneFrequencyTable();
    });
}

void selectSoundQuality(int quality) { selectedQuality.store(quality, std::memory_order_relaxed); }

CycleView currentCycleTable() { return viewOf(selectedQuality.load(std::memory_order_relaxed)); }

void noteOpenRate(float sampleRate) {
    if (lastOpenRate.exchange(sampleRate, std::memory_order_relaxed) != sampleRate) selectSoundQuality(0);
}

}  // namespace spectral_osc8
