// Drives one LV2 plug-in of the bundle through the bridge, as a host would and as a faulty host
// might, from a sequence decoded from bytes: the plug-in, the rate, the block lengths and the
// worker the host offers, then control values (in range, at the edges, NaN, infinite, huge),
// audio inputs (silence, constants, tones, pulses), MIDI events (any bytes, frames out of order
// or past the run, stated sizes that cut the sequence short), runs of any length, ports left
// unconnected, activations and deactivations. Shared by the libFuzzer target and the replay
// test of saved inputs.
#ifndef TESTS_FUZZ_LV2_FUZZ_DRIVER_H
#define TESTS_FUZZ_LV2_FUZZ_DRIVER_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace zrfuzz {

// "" when every output sample of the render was finite and no denormal (the audio inputs are
// always finite and ordinary; the bridge holds the controls to their ranges); else the fault
// and the decoded sequence. Memory faults are the sanitizers' to find.
std::string runLv2FuzzInput(const uint8_t* data, size_t size);

}  // namespace zrfuzz

#endif
