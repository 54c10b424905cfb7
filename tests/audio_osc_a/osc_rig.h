// Puts a reference setup onto a module in the host: the same inputs, as statuses at clock 0.
#ifndef TESTS_AUDIO_OSC_A_OSC_RIG_H
#define TESTS_AUDIO_OSC_A_OSC_RIG_H

#include "tests/audio_osc_a/osc_reference.h"
#include "tests/support/module_test.h"

namespace osc_ref {

// k.block is not applied here: the caller must already have built the Rig with it.
inline void apply(zrtest::Rig& rig, const OscSetup& k) {
    rig.list("Active", 1);
    rig.list("Wave Mode", k.waveMode);
    rig.list("Waveform A", k.waveformA);
    rig.list("Waveform B", k.waveformB);
    // List index 0 means one harmonic, so a count of 200 goes in as 199.
    rig.list("Harmonics A", k.harmonicsA - 1);
    rig.list("Harmonics B", k.harmonicsB - 1);
    rig.list("Limit Freq?", k.limitOn ? 1 : 0);
    // The pin takes a tenth of the frequency: 12000 Hz goes in as 1200.
    rig.value("Freq Limit (Hz)", k.limitHz / 10.0f);
    rig.list("Pitch Mode", k.pitchMode);
    rig.list("PitchMod Accuracy", k.highAccuracy ? 1 : 0);
    rig.list("Sync Accuracy", k.syncHigh ? 1 : 0);
    // Without its streams flag an input is read once, so a varying function is held at f(0).
    auto input = [&](const char* pin, const std::function<float(int64_t)>& f, bool streams) {
        if (streams) rig.stream(pin, f);
        else rig.value(pin, f(0));
    };
    input("Pitch", k.pitch, k.pitchStreams);
    input("Phase/Mix/Width/Depth +/-10", k.mod, k.modStreams);
    input("Sync", k.sync, k.syncStreams);
}

}  // namespace osc_ref

#endif
