// The table link as the multi-oscillators' provider: wired explicitly it sounds as the host's
// implicit provider does, any number of links and oscillators share one set of tables, and an
// oscillator whose link is gone or carries nothing renders silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/error.h"
#include "tests/support/module_test.h"
#include "wavetables/directory.h"

namespace {

using zrtest::deliverable;

// A chord with plain, pulse and harmonic-limited waves, a streaming phase and, if asked, drift.
void setChord(host::Instance& m, bool drift = true) {
    auto set = [&](const char* pin, float v) { m.setInput(m.pinIndex(pin), host::constantPlan(v)); };
    set("Active", 1);
    set("# Active Waves", 4);
    set("Root Pitch", 0.4f);
    set("Waveform 1", 1);   // Saw
    set("Waveform 2", 11);  // Pulse:Saw
    set("Waveform 3", 6);   // Triangle
    set("Waveform 4", 0);   // Sine
    set("Level 2", 0.5f);
    set("Level 3", 0.4f);
    set("Level 4", 0.3f);
    set("Tuning 2", 0.1262f);
    set("Tuning 3", 0.2f);
    set("Phase/PW 2", 0.3f);
    set("Freq Limit (Hz)", 800.0f);
    set("Analogue Drift Depth", drift ? 1.0f : 0.0f);
    m.setInput(m.pinIndex("Phase/PW 3"), host::streamPlan([](int64_t c) { return 0.001f * static_cast<float>(c % 97); }));
}

std::vector<std::vector<float>> render(const std::string& osc, bool explicitLink) {
    host::Host h;
    host::Patch patch(h, 48000.0f, 64);
    if (explicitLink) patch.add("tables", deliverable("osc_link"));
    setChord(patch.add("osc", deliverable(osc)), false);
    if (explicitLink) patch.wire("tables:ZR_Osc_Link", "osc:ZR_Osc_Link");
    return patch.render(9600, patch.allOutputs()).channels;
}

// The directory an oscillator's link input carries now.
const float* const* directoryOf(host::Instance& m) {
    const host::PinInfo& link = m.pins()[static_cast<size_t>(m.pinIndex("ZR_Osc_Link"))];
    return reinterpret_cast<const float* const*>(*static_cast<intptr_t*>(link.variable));
}

bool allZero(const std::vector<float>& v, size_t from = 0) {
    return std::all_of(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(), [](float x) { return x == 0.0f; });
}

// The drift's random state is library-wide and carries over between renders in one process,
// so this comparison renders without drift.
TEST(OscLink, ExplicitWiringSoundsAsTheImplicitProvider) {
    for (const char* osc : {"multi_osc4", "multi_osc_out8"}) {
        const auto implicitOut = render(osc, false);
        const auto explicitOut = render(osc, true);
        ASSERT_EQ(implicitOut.size(), explicitOut.size()) << osc;
        EXPECT_FALSE(allZero(implicitOut[0])) << osc;
        for (size_t k = 0; k < implicitOut.size(); ++k)
            ASSERT_EQ(implicitOut[k], explicitOut[k]) << osc << " output " << k;
    }
}

TEST(OscLink, LinksAndOscillatorsOfAHostShareOneSetOfTables) {
    host::Host h;
    host::Patch patch(h, 48000.0f, 64);
    patch.add("t1", deliverable("osc_link"));
    patch.add("t2", deliverable("osc_link"));
    patch.add("bank", deliverable("audio_osc_a"));  // the oscillator bank's blocks are the same
    std::vector<host::Instance*> oscs;
    for (int k = 0; k < 4; ++k) {
        const std::string name = "osc" + std::to_string(k);
        oscs.push_back(&patch.add(name, deliverable(k % 2 ? "multi_osc_out8" : "multi_osc4")));
        setChord(*oscs.back());
        patch.wire(std::string(k < 2 ? "t1" : "t2") + ":ZR_Osc_Link", name + ":ZR_Osc_Link");
    }
    patch.render(640, {});
    // Ten harmonic tables, the sine and the links' directory: one set for the whole host.
    const auto blocks = static_cast<size_t>(wavetables::kHarmonicWaveforms + 2);
    EXPECT_EQ(h.sharedBlockCount(), blocks);
    const float* const* first = directoryOf(*oscs[0]);
    ASSERT_NE(first, nullptr);
    for (host::Instance* m : oscs) {
        EXPECT_EQ(directoryOf(*m), first) << m->name();  // both links hand out the one directory
        for (int e = 0; e < wavetables::kDirectoryEntries; ++e)
            ASSERT_EQ(directoryOf(*m)[e], first[e]) << m->name() << " entry " << e;
    }
    // The host's own provider takes the same table blocks.
    EXPECT_EQ(h.tableProvider().table(1), first[1]);
    EXPECT_EQ(h.sharedBlockCount(), blocks);
}

// Removing the link while the oscillator plays: silence from the next block on, and no read
// through the directory that went with it (the sanitizer build sees any).
TEST(OscLink, OscillatorWhoseLinkIsRemovedFallsSilent) {
    host::Host h;
    host::Patch patch(h, 48000.0f, 64);
    patch.add("tables", deliverable("osc_link"));
    setChord(patch.add("osc", deliverable("multi_osc4")));
    patch.wire("tables:ZR_Osc_Link", "osc:ZR_Osc_Link");
    const auto before = patch.render(640, {{"osc", 6}}).channels.at(0);
    EXPECT_FALSE(allZero(before));
    patch.remove("tables");
    EXPECT_THROW(patch.module("tables"), host::Error);
    const auto after = patch.render(640, {{"osc", 6}}).channels.at(0);
    EXPECT_TRUE(allZero(after));
    EXPECT_EQ(directoryOf(patch.module("osc")), nullptr);
}

// A host without shared blocks gives the link no tables: it carries 0, the oscillator stays
// silent, and the host's own provider (which the host does not refuse) still works.
TEST(OscLink, WithoutSharedBlocksTheLinkCarriesNothing) {
    host::Host h;
    h.refuseSharedBlocks(true);
    host::Patch patch(h, 48000.0f, 64);
    patch.add("tables", deliverable("osc_link"));
    setChord(patch.add("wired", deliverable("multi_osc_out8")));
    setChord(patch.add("implicit", deliverable("multi_osc_out8")));
    patch.wire("tables:ZR_Osc_Link", "wired:ZR_Osc_Link");
    const auto r = patch.render(640, patch.allOutputs());
    for (size_t k = 0; k < 8; ++k) EXPECT_TRUE(allZero(r.channels[k])) << "wired output " << k;
    EXPECT_FALSE(allZero(r.channels[8]));
    EXPECT_EQ(directoryOf(patch.module("wired")), nullptr);
}

// The link is static and sleeps: its one status at clock 0, then a sleep request.
TEST(OscLink, TransmitsOnceAtOpenThenSleeps) {
    zrtest::Rig rig("osc_link", 48000.0f, 64);
    rig.patch.render(256, {});
    const auto statuses = rig.statusEvents();
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].t, 0);
    EXPECT_EQ(statuses[0].status, 1);
    EXPECT_EQ(rig.sleepClocks(), std::vector<int64_t>{0});
}

TEST(OscLink, RefusesWiresBetweenLinkAndAudio) {
    host::Host h;
    host::Patch patch(h, 48000.0f, 64);
    patch.add("tables", deliverable("osc_link"));
    patch.add("osc", deliverable("multi_osc4"));
    EXPECT_THROW(patch.wire("tables:ZR_Osc_Link", "osc:Root Pitch"), host::Error);
    EXPECT_THROW(patch.wire("osc:Wave.Out", "osc:ZR_Osc_Link"), host::Error);
}

}  // namespace
