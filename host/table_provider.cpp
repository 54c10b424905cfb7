#include "host/table_provider.h"

#include "modules/audio_osc_a/harmonic_recipes.h"

namespace host {

TableProvider::TableProvider() : sine_(bank::kRowLength, 0.0f) {
    bank::buildSineTable(sine_.data());
    directory_[0] = sine_.data();
    harmonic_.resize(bank::kHarmonicWaveforms);
    for (int w = 1; w <= bank::kHarmonicWaveforms; ++w) {
        std::vector<float>& t = harmonic_[static_cast<std::size_t>(w - 1)];
        t.assign(static_cast<std::size_t>(bank::kTableFloats), 0.0f);
        bank::buildHarmonicTable(w, t.data(), sine_.data());
        directory_[static_cast<std::size_t>(w)] = t.data();
        directory_[static_cast<std::size_t>(w + bank::kHarmonicWaveforms)] = t.data();
    }
}

}  // namespace host
