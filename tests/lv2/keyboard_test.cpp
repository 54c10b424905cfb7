// The oscillators' keyboard: MIDI bytes read as a monophonic keyboard (good and bad input),
// and the pitch at the tables' ends through each oscillator plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lv2/note_input.h"
#include "tests/lv2/lv2_rig.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The events go to one NoteInput in order, one read() call per inner vector, so a message split
// over two vectors tests what the reader keeps between calls. The other fields are the state
// expected after the last event.
struct KeysCase {
    std::string name;
    std::vector<Bytes> events;  // one event each
    // Channels count from 1 here while the status byte counts from 0: in OtherChannelsIgnored,
    // channel 2 accepts 0x91 and skips 0x90 and 0x92.
    int channel;                // 0: omni
    int note;
    bool held;
    // Distance from note 69 plus the bend. For BendUpReachesTheRange that is 72 - 69 = 3, plus the
    // full 2 of the range, which gives 5.
    double semitones;           // at a bend range of 2
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeysCase; without it a failure prints the raw bytes of the struct.
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class Keyboard : public ::testing::TestWithParam<KeysCase> {};

TEST_P(Keyboard, ReadsTheBytesAsAKeyboardDoes) {
    const KeysCase& c = GetParam();
    bridge::NoteInput keys;
    keys.reset();
    for (const Bytes& e : c.events) keys.read(e.data(), e.size(), c.channel);
    EXPECT_EQ(keys.note(), c.note);
    EXPECT_EQ(keys.held(), c.held);
    // The comparison is exact, so a full bend must reach the range itself. The 14-bit bend has
    // 8192 steps below its centre but 8191 above, and dividing both halves by 8192 would give
    // 1.99976 upwards and fail.
    EXPECT_EQ(keys.semitones(2.0), c.semitones);
}

// Each row can be traced by hand. In RunningStatusInOneEvent one 0x90 serves three messages: 60
// on, 62 on, then 60 with velocity 0, which releases it and leaves 62 sounding, 62 - 69 = -7.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keyboard,
    ::testing::Values(
        KeysCase{"NothingPlayedIsA4", {}, 0, 69, false, 0.0},
        KeysCase{"LastNoteSounds", {{0x90, 60, 100}, {0x90, 64, 100}, {0x90, 67, 100}, {0x80, 67, 0}}, 0, 64, true, -5.0},
        KeysCase{"ReleasedKeyBelowTheTopChangesNothing", {{0x90, 60, 100}, {0x90, 64, 100}, {0x80, 60, 0}}, 0, 64, true,
                 -5.0},
        KeysCase{"AllReleasedHoldsTheLastNote", {{0x90, 60, 100}, {0x90, 64, 100}, {0x80, 60, 0}, {0x80, 64, 0}}, 0, 64,
                 false, -5.0},
        KeysCase{"KeyPressedAgainGoesToTheTop", {{0x90, 60, 1}, {0x90, 64, 1}, {0x90, 60, 1}, {0x80, 60, 0}}, 0, 64,
                 true, -5.0},
        KeysCase{"NoteOffWithoutNoteOn", {{0x80, 50, 0}, {0x90, 60, 100}, {0x80, 61, 0}}, 0, 60, true, -9.0},
        KeysCase{"VelocityZeroIsANoteOff", {{0x90, 60, 100}, {0x90, 60, 0}}, 0, 60, false, -9.0},
        KeysCase{"RunningStatusInOneEvent", {{0x90, 60, 100, 62, 100, 60, 0}}, 0, 62, true, -7.0},
        KeysCase{"RunningStatusAcrossEvents", {{0x90, 60, 100}, {62, 100}}, 0, 62, true, -7.0},
        KeysCase{"SysExEndsTheRunningStatus", {{0x90, 60, 100}, {0xF0, 0x7E, 1, 2, 0xF7}, {62, 100}}, 0, 60, true, -9.0},
        KeysCase{"SystemCommonEndsTheRunningStatus", {{0x90, 60, 100}, {0xF2, 1, 2}, {62, 100}}, 0, 60, true, -9.0},
        KeysCase{"SysExDataIsNoNote", {{0xF0, 0x40, 100, 0x41, 100}, {0xF0, 1, 2, 0xF7, 0x90, 61, 100}}, 0, 61, true,
                 -8.0},
        KeysCase{"RealTimeBytesInsideAMessage", {{0x90, 0xF8, 62, 0xFE, 100}}, 0, 62, true, -7.0},
        KeysCase{"MessageCutShortIsDropped", {{0x90, 62}, {100}}, 0, 69, false, 0.0},
        KeysCase{"OtherChannelsIgnored", {{0x90, 60, 100}, {0x92, 62, 100}, {0x91, 64, 100}, {0x92, 64, 0}}, 2, 64, true,
                 -5.0},
        KeysCase{"OmniHearsEveryChannel", {{0x9F, 64, 100}}, 0, 64, true, -5.0},
        KeysCase{"AllNotesOff", {{0x90, 60, 100}, {0x90, 64, 100}, {0xB0, 123, 0}}, 0, 64, false, -5.0},
        KeysCase{"BendDown", {{0xE0, 0, 0}}, 0, 69, false, -2.0},
        KeysCase{"BendUpReachesTheRange", {{0x90, 72, 1}, {0xE0, 0x7F, 0x7F}}, 0, 72, true, 5.0},
        KeysCase{"BendCentred", {{0xE0, 0x7F, 0x7F}, {0xE0, 0, 64}}, 0, 69, false, 0.0},
        KeysCase{"ResetControllersCentresTheBend", {{0xE0, 0, 0}, {0xB0, 121, 0}}, 0, 69, false, 0.0},
        KeysCase{"LowestNote", {{0x90, 0, 1}, {0xE0, 0, 0}}, 0, 0, true, -71.0},
        KeysCase{"HighestNote", {{0x90, 127, 1}, {0xE0, 0x7F, 0x7F}}, 0, 127, true, 60.0}),
    [](const auto& info) { return info.param.name; });

// Every key of the keyboard at the ends of the pitch knob, the bend range and the bend, in
// every pitch mode: the pitch reaches the ends of the oscillators' tables, and the output
// stays finite (under the sanitizers: no read outside a table).
class PitchEnds : public ::testing::TestWithParam<std::string> {};

// One instance plays all 3 * 2 * 2 * 2 = 24 combinations without a reset, so each block starts
// from the state the previous one left.
TEST_P(PitchEnds, StayFinite) {
    lv2test::Plugin p(GetParam(), 48000, {64, 64, lv2test::Setup::Worker::None, true});
    ASSERT_TRUE(p.made());
    p.connectAll();
    p.control("active") = 1;
    p.control("bend_range") = 24;
    // control() throws for a symbol the plug-in lacks, so the port is looked for first; plug-ins
    // without it are left alone.
    for (const bridge::Port& port : p.layout().ports)
        if (port.symbol == "level_1") p.control("level_1") = 5;  // spectral_osc8's first harmonic
    double energy = 0;
    p.activate();
    // The pitch knob is reached by index, since its symbol may differ between plug-ins: the pitch
    // route picks an input, and that input names its control port. The plug-in must have such a
    // route, as nothing here checks the indices.
    const bridge::Port& pitch = p.layout().ports[static_cast<size_t>(
        p.layout().inputs[static_cast<size_t>(p.layout().instrument.pitchRoute)].control)];
    for (float mode : {0.0f, 1.0f, 2.0f})
        for (double knob : {pitch.minimum, pitch.maximum})
            for (uint8_t key : {0, 127})
                for (uint8_t bend : {0, 0x7F}) {
                    p.control("pitch_mode") = mode;
                    p.control(pitch.symbol) = static_cast<float>(knob);
                    // All three events fall inside the 64 frames of the run: key down at 0, bend
                    // at 10, key up at 40. Using the same value for both bend bytes gives the two
                    // extremes, 0 and 16383.
                    p.midi({{0, {0x90, key, 100}}, {10, {0xE0, bend, bend}}, {40, {0x80, key, 0}}});
                    p.run(64);
                    for (float v : p.output(64)) {
                        ASSERT_TRUE(std::isfinite(v)) << "mode " << mode << " knob " << knob << " key " << int(key)
                                                      << " bend " << int(bend);
                        // Silence is finite too, so the sum of magnitudes is kept to show that the
                        // oscillators really sounded.
                        energy += std::fabs(v);
                    }
                }
    EXPECT_GT(energy, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Oscillators, PitchEnds,
                         ::testing::Values("audio_osc_a", "multi_osc4", "multi_osc_out8", "spectral_osc8"),
                         [](const auto& info) { return info.param; });

}  // namespace
