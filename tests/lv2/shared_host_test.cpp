// Every instance of the bridge in a process shares one host: one harmonic bank however many
// oscillators (and the table provider behind the multi-oscillators' link) there are, while
// any instance lives; the last one to go takes the tables with it. Process-wide module state
// is shared as in the modules' own host: a Sound Quality change reaches every spectral
// oscillator.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "lv2/plugin.h"
#include "lv2/port_layout.h"
#include "tests/lv2/lv2_rig.h"

namespace {

struct Made {
    explicit Made(const char* name) : plugin(bridge::Plugin::create(name, 48000, ZR_LV2_BUNDLE "/", nullptr)) {}
    ~Made() { delete plugin; }
    bridge::Plugin* plugin;
};

size_t blocks() { return bridge::SharedHost::acquire()->host().sharedBlockCount(); }

TEST(SharedHost, OneBankForEveryOscillatorWhileOneLives) {
    {
        Made a("audio_osc_a");
        ASSERT_NE(a.plugin, nullptr);
        a.plugin->activate();  // the oscillator's open fills the bank
        EXPECT_EQ(blocks(), 10u);  // the ten harmonic tables
        Made b("audio_osc_a");
        b.plugin->activate();
        EXPECT_EQ(blocks(), 10u);
        // The multi-oscillators' link: the table provider reads the same ten tables and adds
        // only its sine cycle.
        Made c("multi_osc4");
        c.plugin->activate();
        Made d("multi_osc_out8");
        d.plugin->activate();
        EXPECT_EQ(blocks(), 11u);
    }
    EXPECT_EQ(blocks(), 0u);  // a fresh host once every instance is gone
}

std::vector<float> spectral(bool otherGoesHigh) {
    lv2test::Plugin listener("spectral_osc8", 48000, {64, 64, lv2test::Setup::Worker::None, true});
    lv2test::Plugin other("spectral_osc8", 48000, {64, 64, lv2test::Setup::Worker::None, true});
    for (lv2test::Plugin* p : {&listener, &other}) {
        p->connectAll();
        p->control("active") = 1;
        p->control("level_1") = 5.0f;
        p->control("level_5") = 5.0f;
        p->control("pitch") = 8.0f;
        p->activate();
    }
    std::vector<float> out;
    for (int b = 0; b < 20; ++b) {
        if (b == 10 && otherGoesHigh) other.control("sound_quality") = 1;
        other.run(64);
        listener.run(64);
        for (float v : listener.output(64)) out.push_back(v);
    }
    return out;
}

TEST(SharedHost, SoundQualityIsOneForTheProcess) {
    const std::vector<float> alone = spectral(false);
    const std::vector<float> withHigh = spectral(true);
    ASSERT_EQ(alone.size(), withHigh.size());
    for (size_t k = 0; k < 640; ++k) ASSERT_EQ(alone[k], withHigh[k]) << k;
    bool differs = false;
    for (size_t k = 640; k < alone.size(); ++k) differs = differs || alone[k] != withHigh[k];
    EXPECT_TRUE(differs) << "the listener did not hear the other instance's Sound Quality";
}

}  // namespace
