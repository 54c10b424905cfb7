// The harmonic bank as the host holds it: the tables' identities, an independent sum of
// sines, one bank shared by every instance of a host, and a host without shared blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/audio_osc_a/osc_reference.h"
#include "tests/support/module_test.h"

namespace {

using zrtest::Rig;
constexpr int kRow = 516;

// A rig whose open has acquired (and filled) the bank.
struct Bank : ::testing::Test {
    Rig rig{"audio_osc_a", 48000.0f, 64};
    void SetUp() override { rig.patch.open(); }
    const float* table(int w) { return osc_ref::harmonicTable(rig.host, w); }
};

TEST_F(Bank, OpenMakesTheTenNamedBlocks) {
    EXPECT_EQ(rig.host.sharedBlockCount(), 10u);
    for (int w = 1; w <= 10; ++w) ASSERT_NE(table(w), nullptr) << osc_ref::kBlockNames[w];
}

TEST_F(Bank, SawIsMinusRampEverywhere) {
    const float* saw = table(1);
    const float* ramp = table(2);
    for (int r = 0; r < 256; ++r)
        for (int i = 0; i <= 512; ++i) ASSERT_EQ(saw[r * kRow + i], -ramp[r * kRow + i]) << r << "," << i;
}

TEST_F(Bank, SawRow255RisesAcrossTheCycle) {
    const float* row = table(1) + 255 * kRow;
    EXPECT_NEAR(row[1], -0.562, 1e-3);
    EXPECT_NEAR(row[128], -0.239, 1e-3);
    EXPECT_NEAR(row[256], 0.0, 1e-12);  // sin(pi) rounds to about 6e-17
    EXPECT_NEAR(row[384], 0.239, 1e-3);
    EXPECT_NEAR(row[511], 0.562, 1e-3);
    for (int w = 1; w <= 10; ++w) {
        for (int r = 0; r < 256; ++r) {
            ASSERT_EQ(table(w)[r * kRow], 0.0f);
            ASSERT_EQ(table(w)[r * kRow + 512], 0.0f);  // point 512 reads sine point 0
        }
    }
}

// Harmonic amplitudes from the recipes, before normalisation, in double (the float running
// products and steps where the recipe makes them floats).
std::vector<double> amplitudes(int w) {
    std::vector<double> a(257, 0.0);
    float soft = 1.0f, peak = 1.0f, rTri = 1.0f, rPeak = 1.0f, sign = 1.0f;
    for (int k = 1; k <= 256; ++k) {
        const bool odd = k % 2 == 1;
        const bool power = (k & (k - 1)) == 0;
        const int m = (k - 1) % 4;
        switch (w) {
        case 1: a[k] = -1.0 / k; break;
        case 2: a[k] = 1.0 / k; break;
        case 3: a[k] = soft; soft *= 0.5f; break;
        case 4: a[k] = peak; peak *= 0.8f; break;
        case 5: a[k] = odd ? 1.0 / k : 0; break;
        case 6: if (odd) { a[k] = sign / (double(rTri) * rTri); rTri += 2; sign = -sign; } break;
        case 7: if (odd) { a[k] = sign / (double(rPeak) * rPeak); rPeak += 0.75f; sign = -sign; } break;
        case 8: a[k] = power ? 1.0 / k : 0; break;
        case 9: a[k] = (m == 0 || m == 1) ? 1.0 / k : 0; break;
        case 10: a[k] = (m == 0 || m == 3) ? 1.0 / k : 0; break;
        }
        a[k] = static_cast<float>(a[k]);
    }
    double s = 0;
    for (int k = 1; k <= 256; ++k) s += std::fabs(a[k]) / k;
    for (int k = 1; k <= 256; ++k) a[k] /= s;
    return a;
}

// Every row of every table against a direct sum of exact sines; the tables' float sine and
// float amplitudes differ from it by well under 1e-6.
TEST_F(Bank, RowsAreSumsOfTheirHarmonics) {
    for (int w = 1; w <= 10; ++w) {
        const auto a = amplitudes(w);
        for (int r : {0, 1, 2, 44, 100, 149, 255}) {
            for (int i = 0; i <= 512; i += 7) {
                double v = 0;
                for (int k = 1; k <= r + 1; ++k) v += a[k] * 0.5 * std::sin(2 * M_PI * k * i / 512.0);
                ASSERT_NEAR(table(w)[r * kRow + i], v, 1e-6) << osc_ref::kBlockNames[w] << " row " << r << " point " << i;
            }
        }
    }
}

TEST_F(Bank, RowZeroIsTheScaledSine) {
    double s = 0;
    for (int k = 1; k <= 256; ++k) s += 1.0 / (static_cast<double>(k) * k);
    const float a1 = static_cast<float>(-1.0 / s);
    const auto& sine = osc_ref::sineTable();
    for (int i = 0; i <= 512; ++i)
        ASSERT_EQ(table(1)[i], static_cast<float>(static_cast<double>(sine[i % 512]) * a1)) << i;
}

struct EqualRows {
    int waveform;
    int first, last;  // rows first..last are all equal
};

TEST_F(Bank, RowsWithoutNewHarmonicsAreEqual) {
    const EqualRows cases[] = {{8, 1, 2}, {8, 3, 6}, {8, 7, 14}, {8, 127, 254}, {3, 149, 255},
                               {5, 0, 1}, {5, 2, 3}, {5, 254, 255}, {6, 0, 1}, {6, 100, 101},
                               {7, 0, 1}, {7, 40, 41}};
    for (const EqualRows& c : cases)
        for (int r = c.first + 1; r <= c.last; ++r)
            for (int i = 0; i <= 512; ++i)
                ASSERT_EQ(table(c.waveform)[r * kRow + i], table(c.waveform)[c.first * kRow + i])
                    << osc_ref::kBlockNames[c.waveform] << " row " << r;
    // And rows that do add a harmonic differ.
    EXPECT_NE(table(8)[3 * kRow + 100], table(8)[2 * kRow + 100]);
    EXPECT_NE(table(3)[10 * kRow + 100], table(3)[9 * kRow + 100]);
}

// One bank per host: a second instance receives the filled blocks as existing and fills
// nothing. Poisoning a block after the first open shows in the second instance's output.
TEST(BankSharing, SecondOpenFillsNothing) {
    host::Host h;
    auto lib = zrtest::deliverable("audio_osc_a");
    host::Patch first(h, 48000.0f, 64);
    first.add("first", lib);
    first.open();
    float* saw = h.sharedBlock("ZR_OSC_A_SAW", -1.0f, osc_ref::kTableFloats).first;
    ASSERT_NE(saw, nullptr);
    for (int i = 0; i < osc_ref::kTableFloats; ++i) saw[i] = 0.25f;
    host::Patch patch(h, 48000.0f, 64);
    auto& second = patch.add("second", lib);
    patch.open();
    EXPECT_EQ(h.sharedBlockCount(), 10u);
    EXPECT_EQ(saw[255 * kRow + 128], 0.25f);  // not refilled
    second.setInput(second.pinIndex("Active"), host::constantPlan(1));
    second.setInput(second.pinIndex("Waveform A"), host::constantPlan(1));
    const auto out = patch.render(128, {{"second", second.pinIndex("Wave.Out")}}).channels.at(0);
    for (float v : out) ASSERT_EQ(v, 0.25f);
}

// A host without shared blocks: every harmonic waveform falls back to the sine table.
TEST(BankSharing, WithoutSharedBlocksHarmonicWaveformsPlayTheSine) {
    for (int w = 1; w <= 10; ++w) {
        host::Host h;
        h.refuseSharedBlocks(true);
        host::Patch patch(h, 48000.0f, 64);
        auto& m = patch.add("osc", zrtest::deliverable("audio_osc_a"));
        m.setInput(m.pinIndex("Active"), host::constantPlan(1));
        m.setInput(m.pinIndex("Waveform A"), host::constantPlan(static_cast<float>(w)));
        m.setInput(m.pinIndex("Harmonics A"), host::constantPlan(100));
        const auto out = patch.render(300, {{"osc", m.pinIndex("Wave.Out")}}).channels.at(0);
        EXPECT_EQ(h.sharedBlockCount(), 0u);
        for (size_t n = 0; n < out.size(); ++n)
            ASSERT_NEAR(out[n], 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(n) / 48000.0), 2e-5)
                << "waveform " << w << " sample " << n;
    }
}

}  // namespace
