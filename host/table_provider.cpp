#include "host/table_provider.h"

#include "wavetables/harmonic_recipes.h"

namespace host {

TableProvider::TableProvider() : sine_(wavetables::kRowFloats, 0.0f) {
    wavetables::buildSineTable(sine_.data());
    directory_[0] = sine_.data();
    harmonic_.resize(wavetables::kHarmonicWaveforms);
    for (int w = 1; w <= wavetables::kHarmonicWaveforms; ++w) {
        std::vector<float>& t = harmonic_[static_cast<std::size_t>(w - 1)];
        t.assign(static_cast<std::size_t>(wavetables::kTableFloats), 0.0f);
        wavetables::buildHarmonicTable(w, t.data(), sine_.data());
        directory_[static_cast<std::size_t>(w)] = t.data();
        directory_[static_cast<std::size_t>(w + wavetables::kHarmonicWaveforms)] = t.data();
    }
}

}  // namespace host
