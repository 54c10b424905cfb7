// Faust's oscillators and fractional delay, compiled at build time by `faust -lang cpp` from
// the .dsp files beside this one (single precision, scalar code: Faust's defaults).
#include <faust/gui/MapUI.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FaustFdelaySmoothFeedback.h"
#include "FaustOscPerSampleFreq.h"
#include "FaustSawtooth.h"
#include "bench/peers/peer_support.h"

namespace {

using peers::Block;
using Controls = std::vector<std::pair<std::string, float>>;

// One input (signalAt) or none, one output; controls set by label before the loop.
template <class Dsp>
void faustPeer(benchmark::State& state, float (*signalAt)(int64_t), Controls controls) {
    auto dsp = std::make_unique<Dsp>();
    dsp->init(peers::kRate);
    MapUI ui;
    dsp->buildUserInterface(&ui);
    for (const auto& [label, value] : controls) {
        FAUSTFLOAT* zone = ui.getParamZone(label);
        if (!zone) {
            state.SkipWithError(("no control " + label).c_str());
            return;
        }
        *zone = value;
    }
    Block in = signalAt ? peers::blockOf(signalAt) : Block{}, out{};
    FAUSTFLOAT* inputs[] = {in.data()};
    FAUSTFLOAT* outputs[] = {out.data()};
    peers::timeBlocks(state, in, out, [&] { dsp->compute(peers::kBlock, inputs, outputs); });
}

void faustOscPerSampleFreq(benchmark::State& state) {
    faustPeer<FaustOscPerSampleFreq>(state, peers::modulatedHzAt, {});
}

void faustSawtooth(benchmark::State& state) {
    faustPeer<FaustSawtooth>(state, nullptr, {{"freq", 440.0f}});
}

// big_delay's processFixedTimeFeedback: 0.3 s, Fbk 0.5, Damping 0.3, on the same input.
void faustFdelaySmoothFeedback(benchmark::State& state) {
    faustPeer<FaustFdelaySmoothFeedback>(state, zrbench::sineAt,
                                         {{"time", 0.3f}, {"feedback", 0.5f}, {"damping", 0.3f}});
}

BENCHMARK(faustOscPerSampleFreq)->Name("peer/faust/os.osc_per_sample_freq");
BENCHMARK(faustSawtooth)->Name("peer/faust/os.sawtooth");
BENCHMARK(faustFdelaySmoothFeedback)->Name("peer/faust/de.fdelay_smooth_feedback");

}  // namespace
