// The bridge loaded as hosts load it: every plug-in sounds as the same module with the same
// inputs planned in our own host, sample for sample, whatever the host's block lengths;
// control changes land at the start of their run; the worker carries big_delay's Active.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/pin_text.h"
#include "tests/lv2/lv2_rig.h"
#include "tests/support/module_test.h"

namespace {

using Kind = host::ExternalInputs::Kind;

// A control's values as a user types them; the port holds the float nearest each.
struct Control {
    std::string symbol;
    double initial;
    std::vector<std::pair<int64_t, double>> changes;  // (from about this clock, value)
};
struct Mod {
    std::string symbol;
    std::function<float(int64_t)> samples;
};
struct Scene {
    std::string deliverable;
    std::vector<Control> controls;
    std::vector<Mod> mods;
};
struct HostBlocks {
    std::string name;
    lv2test::Setup setup;
    int32_t moduleBlock;
    std::vector<uint32_t> runs;  // cycled
};

// The multi-oscillators' drift draws from one random state per library, which every render
// advances: two renders in one process match only without drift (the real hosts' renders,
// each in a process of its own, compare it).

// Modulations that never hold a value, silent at the first sample: the bridge reports them
// static (their knob's value) until the second sample, then streaming. Signals stream from
// the start.
std::function<float(int64_t)> wobble(double amp, double rate, double phase) {
    return [=](int64_t t) {
        return t == 0 ? 0.0f : static_cast<float>(amp * std::sin(rate * static_cast<double>(t) + phase));
    };
}
// Sync pulses, low for the first 25 samples, then high and low for 25 samples each.
float pulses(int64_t t) { return ((t + 25) % 50) < 25 ? 1.0f : 0.0f; }

std::vector<Scene> scenes() {
    return {
        {"vol_add",
         {{"level_10_100", 5.0, {}}, {"add", 0.0, {{3000, 1.5}}}, {"volume_mode", 0, {{5000, 1}}}},
         {{"signal_in", wobble(0.5, 0.01, 0.3)}, {"level_10_100_mod", wobble(0.05, 0.002, 0.1)}}},
        {"audio_osc_a",
         {{"active", 1, {}}, {"waveform_a", 1, {{4000, 5}}}, {"waveform_b", 6, {}}, {"wave_mode", 3, {{7000, 8}}},
          {"phase_mix_width_depth_10", 2.0, {}}},
         {{"pitch_mod", wobble(0.05, 0.003, 0.2)}, {"sync", pulses}}},
        {"multi_osc4",
         {{"active", 1, {}}, {"active_waves", 3, {}}, {"waveform_2", 5, {{6000, 12}}},
          {"level_2", 6.0, {}}, {"level_3", 3.0, {}}},
         {{"root_pitch_mod", wobble(0.04, 0.001, 0.5)}, {"phase_pw_2_mod", wobble(0.3, 0.02, 0.0)}}},
        {"multi_osc_out8",
         {{"active", 1, {}}, {"active_waves", 8, {}}, {"waveform_8", 7, {{5000, 15}}}, {"level_5", 7.0, {}}},
         {{"root_pitch_mod", wobble(0.04, 0.001, 0.5)}, {"tuning_3_mod", wobble(0.02, 0.004, 0.7)}}},
        {"spectral_osc8",
         {{"active", 1, {}}, {"level_1", 5.0, {}}, {"level_2", 2.5, {}}, {"sound_quality", 0, {{4500, 1}}},
          {"active_harmonics", 5, {{8000, 2}}}},
         {{"pitch_mod", wobble(0.05, 0.003, 0.2)}, {"level_4_mod", wobble(0.3, 0.01, 0.4)}, {"sync", pulses}}},
        // Without the dry signal the bridge adds: the module's own samples.
        {"big_delay",
         {{"active", 1, {}}, {"dry_level", 0.0, {}}, {"delay_time", 0.04, {}}, {"fbk_10", 4.0, {{6000, -3.0}}}, {"mode", 1, {{9000, 0}}},
          {"damping_0_10", 2.0, {}}},
         {{"audio_in", wobble(0.5, 0.02, 0.1)}, {"delay_time_mod", wobble(0.002, 0.001, 0.3)}}},
        {"line_drop",
         {{"active_time_s", 0.05, {}}, {"drop_out_time_s", 0.04, {{5000, 0.02}}}, {"fade_time_s", 0.01, {}},
          {"drop_out_level_10_100", 2.0, {}}},
         {{"in", wobble(0.5, 0.02, 0.1)}, {"drop_out_level_10_100_mod", wobble(0.05, 0.001, 0.9)}}},
    };
}

std::vector<HostBlocks> hostBlocks() {
    using W = lv2test::Setup::Worker;
    return {
        {"Nominal64", {64, 8192, W::Immediate, true}, 64, {64}},
        {"Nominal64VaryingRuns", {64, 8192, W::Immediate, true}, 64, {1, 63, 64, 100, 130, 7, 256}},
        {"Max256Only", {0, 256, W::None, true}, 256, {256, 17, 256}},
        {"Nominal4096", {4096, 8192, W::Immediate, true}, 4096, {4096, 8192, 100}},
        {"NoFeaturesRunsOfOne", {0, 0, W::None, false}, 64, {1}},
        {"NominalOne", {1, 1, W::None, true}, 1, {1, 2, 5}},
    };
}

struct Timeline {
    std::vector<int64_t> runStarts;
    std::vector<uint32_t> runLengths;
    // The clock at which a change meant for `about` takes effect: the start of the first run
    // at or after it.
    int64_t effective(int64_t about) const {
        for (int64_t s : runStarts)
            if (s >= about) return s;
        return runStarts.back();
    }
};

Timeline timelineOf(const HostBlocks& hb, int64_t samples) {
    Timeline tl;
    size_t k = 0;
    for (int64_t t = 0; t < samples; ++k) {
        const auto n = static_cast<uint32_t>(std::min<int64_t>(hb.runs[k % hb.runs.size()], samples - t));
        tl.runStarts.push_back(t);
        tl.runLengths.push_back(n);
        t += n;
    }
    return tl;
}

double valueAt(const Control& c, const Timeline& tl, int64_t t) {
    double v = c.initial;
    for (const auto& [about, value] : c.changes)
        if (tl.effective(about) <= t) v = value;
    return v;
}

// A setting's sample value: what modhost makes of the number typed.
float panel(double typed) { return host::sampleValueOfPanel(typed); }

// Our own host with the inputs the bridge hands the module, block by block as the bridge
// splits the host's runs.
std::vector<std::vector<float>> reference(const Scene& s, const HostBlocks& hb, const Timeline& tl) {
    const bridge::Layout& layout = lv2test::layoutOf(s.deliverable);
    zrtest::Rig rig(s.deliverable, 48000, hb.moduleBlock);
    auto controlOf = [&](const std::string& symbol) -> const Control* {
        for (const Control& c : s.controls)
            if (c.symbol == symbol) return &c;
        return nullptr;
    };
    auto modOf = [&](const std::string& symbol) -> const Mod* {
        for (const Mod& m : s.mods)
            if (m.symbol == symbol) return &m;
        return nullptr;
    };
    for (const bridge::Route& r : layout.inputs) {
        const bridge::Port* control = r.control >= 0 ? &layout.ports[static_cast<size_t>(r.control)] : nullptr;
        const Mod* mod = r.audio >= 0 ? modOf(layout.ports[static_cast<size_t>(r.audio)].symbol) : nullptr;
        Control c{"", control ? control->defaultValue : 0.0, {}};
        if (control != nullptr)
            if (const Control* given = controlOf(control->symbol)) c = *given;
        host::InputPlan plan;
        // A signal streams from the start, whatever it holds (silence where the scene feeds
        // none). A plug-in host hands over the knobs before any samples: a modulated input
        // starts static at its knob's value and streams from its first sample that is not 0.
        int64_t departs = 0;
        if (mod != nullptr)
            while (mod->samples(departs) == 0.0f && !std::signbit(mod->samples(departs))) ++departs;
        if (r.kind == Kind::Stream) {
            plan = {{0, host::Signal::streaming(mod != nullptr ? mod->samples : [](int64_t) { return 0.0f; })}};
        } else if (mod != nullptr) {
            plan = {{0, host::Signal::constant(panel(c.initial))},
                    {departs, host::Signal::streaming([c, tl, f = mod->samples](int64_t t) {
                         return panel(valueAt(c, tl, t)) + f(t);
                     })}};
        } else {
            const bool list = r.kind == Kind::List;
            plan.push_back({0, host::Signal::constant(list ? static_cast<float>(c.initial) : panel(c.initial))});
            for (const auto& [about, value] : c.changes)
                plan.push_back(
                    {tl.effective(about), host::Signal::constant(list ? static_cast<float>(value) : panel(value))});
        }
        rig.module.setInput(r.pin, plan);
    }
    std::vector<std::vector<float>> out(layout.outputs.size());
    for (uint32_t n : tl.runLengths)
        for (uint32_t done = 0; done < n;) {
            const auto count = static_cast<int32_t>(std::min<uint32_t>(n - done, static_cast<uint32_t>(hb.moduleBlock)));
            rig.patch.renderBlock(count);
            for (size_t k = 0; k < layout.outputs.size(); ++k) {
                const float* b = rig.module.buffer(layout.outputs[k].first);
                out[k].insert(out[k].end(), b, b + count);
            }
            done += static_cast<uint32_t>(count);
        }
    return out;
}

std::vector<std::vector<float>> throughTheBridge(const Scene& s, const HostBlocks& hb, const Timeline& tl) {
    lv2test::Plugin p(s.deliverable, 48000, hb.setup);
    EXPECT_TRUE(p.made());
    p.connectAll();
    for (const Control& c : s.controls) p.control(c.symbol) = static_cast<float>(c.initial);
    p.activate();
    std::vector<std::vector<float>> out(p.layout().outputs.size());
    for (size_t k = 0; k < tl.runStarts.size(); ++k) {
        const int64_t t = tl.runStarts[k];
        const uint32_t n = tl.runLengths[k];
        for (const Control& c : s.controls) p.control(c.symbol) = static_cast<float>(valueAt(c, tl, t));
        for (const Mod& m : s.mods) {
            std::vector<float>& b = p.audio(m.symbol);
            for (uint32_t i = 0; i < n; ++i) b[i] = m.samples(t + i);
        }
        p.run(n);
        for (size_t o = 0; o < out.size(); ++o) {
            std::vector<float> b = p.output(n, o);
            out[o].insert(out[o].end(), b.begin(), b.end());
        }
    }
    return out;
}

struct EqualityCase {
    Scene scene;
    HostBlocks blocks;
};
void PrintTo(const EqualityCase& c, std::ostream* os) { *os << c.scene.deliverable << "/" << c.blocks.name; }

class BridgeSound : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(BridgeSound, EqualsOurHostSampleForSample) {
    const auto& [scene, blocks] = GetParam();
    const Timeline tl = timelineOf(blocks, 12000);
    const auto want = reference(scene, blocks, tl);
    const auto got = throughTheBridge(scene, blocks, tl);
    ASSERT_EQ(got.size(), want.size());
    for (size_t o = 0; o < got.size(); ++o) {
        ASSERT_EQ(got[o].size(), want[o].size());
        double energy = 0;
        for (size_t k = 0; k < got[o].size(); ++k) {
            ASSERT_EQ(got[o][k], want[o][k]) << "output " << o << " sample " << k;
            energy += std::fabs(want[o][k]);
        }
        if (o == 0) {
            EXPECT_GT(energy, 1.0) << "the scene makes no sound to compare";
        }
    }
}

std::vector<EqualityCase> equalityCases() {
    std::vector<EqualityCase> cases;
    for (const Scene& s : scenes())
        for (const HostBlocks& hb : hostBlocks()) cases.push_back({s, hb});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Plugins, BridgeSound, ::testing::ValuesIn(equalityCases()), [](const auto& info) {
    return info.param.scene.deliverable + "_" + info.param.blocks.name;
});

}  // namespace
