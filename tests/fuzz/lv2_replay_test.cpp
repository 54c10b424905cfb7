// The LV2 bridge's saved fuzz inputs (tests/fuzz/regressions/lv2/ and tests/fuzz/corpus/lv2/)
// replayed through the bundle of this build, and fixed sequences through every plug-in: the
// outputs stay finite and without denormals, and under the sanitizer build nothing touches
// memory it does not own.
#include <gtest/gtest.h>

#include <vector>

#include "tests/fuzz/lv2_fuzz_driver.h"
#include "tests/fuzz/saved_inputs.h"
#include "tests/lv2/lv2_rig.h"

namespace {

TEST(Lv2Replay, SavedInputsKeepTheRules) {
    for (const auto& [f, bytes] : zrfuzz::savedInputs("lv2"))
        EXPECT_EQ(zrfuzz::runLv2FuzzInput(bytes.data(), bytes.size()), "") << f;
}

// Every plug-in (the first byte) with every kind of operation, so that the driver and the
// bridge's paths run even before any input is saved: controls, audio, MIDI with bad sizes
// and frames, runs, activations, unconnected ports.
TEST(Lv2Replay, FixedSequencesKeepTheRules) {
    for (size_t plugin = 0; plugin < lv2test::pluginNames().size(); ++plugin) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(plugin), 3, 3, 5, 1, 0};
        for (uint8_t k = 0; k < 160; ++k) {
            const uint8_t op[] = {static_cast<uint8_t>(k % 8), static_cast<uint8_t>(k * 37), static_cast<uint8_t>(k * 5),
                                  static_cast<uint8_t>(k * 11), 7, static_cast<uint8_t>(k), 0x90, 60, 100,
                                  static_cast<uint8_t>(k * 3), 1};
            bytes.insert(bytes.end(), std::begin(op), std::end(op));
        }
        EXPECT_EQ(zrfuzz::runLv2FuzzInput(bytes.data(), bytes.size()), "") << lv2test::pluginNames()[plugin];
    }
}

}  // namespace
