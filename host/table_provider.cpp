#include "host/table_provider.h"

#include "host/error.h"
#include "host/host.h"
#include "wavetables/harmonic_recipes.h"

namespace host {

TableProvider::TableProvider(Host& host) {
    using namespace wavetables;
    // -1: the blocks are not tied to a sample rate. The host's own provider is not refused.
    auto [sine, sineIsNew] = host.sharedBlock(kSineBlockName, -1.0f, kSinePoints, Host::Refusal::Ignored);
    auto fail = [] { throw Error("the table provider's shared blocks clash with blocks of another size"); };
    if (sine == nullptr) fail();
    if (sineIsNew) buildSineTable(sine);
    directory_[0] = sine;
    for (int w = 1; w <= kHarmonicWaveforms; ++w) {
        auto [table, isNew] = host.sharedBlock(kBlockNames[w], -1.0f, kTableFloats, Host::Refusal::Ignored);
        if (table == nullptr) fail();
        if (isNew) buildHarmonicTable(w, table, sine);
        directory_[static_cast<std::size_t>(w)] = table;
        directory_[static_cast<std::size_t>(w + kHarmonicWaveforms)] = table;
    }
}

}  // namespace host
