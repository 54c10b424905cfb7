// Every saved fuzz input (tests/fuzz/regressions/NAME/ and tests/fuzz/corpus/NAME/) replayed
// through the deliverable NAME of this build, through either face: each must keep the host's
// rules, and under the sanitizer build must touch no memory it does not own.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/fuzz/fuzz_driver.h"
#include "tests/fuzz/saved_inputs.h"
#include "deliverable_names.h"
#include "tests/support/module_test.h"

namespace {

namespace fs = std::filesystem;

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, SavedInputsKeepTheRules) {
    const std::string name = GetParam();
    if (!fs::exists(fs::path(ZR_LIB_DIR) / (name + ".so"))) GTEST_SKIP() << name << " is not built";
    auto lib = zrtest::deliverable(name);
    auto sem = host::Library::load(lib->path(), host::Interface::Version3);
    for (const auto& [f, bytes] : zrfuzz::savedInputs(name)) {
        EXPECT_EQ(zrfuzz::runFuzzInput(lib, bytes.data(), bytes.size()), "") << f;
        EXPECT_EQ(zrfuzz::runFuzzInput(sem, bytes.data(), bytes.size()), "") << f << " (version 3)";
    }
}

// A fixed sequence through every deliverable, so that the driver itself is exercised even
// before any input is saved: all kinds of change, a resume, splits and whole blocks.
TEST_P(Replay, FixedSequenceKeepsTheRules) {
    const std::string name = GetParam();
    if (!fs::exists(fs::path(ZR_LIB_DIR) / (name + ".so"))) GTEST_SKIP() << name << " is not built";
    std::vector<uint8_t> bytes{3, 5, 0};
    for (uint8_t k = 0; k < 120; ++k) {
        const uint8_t op[] = {static_cast<uint8_t>(k % 8), static_cast<uint8_t>(k * 37), 0,
                              static_cast<uint8_t>(k), static_cast<uint8_t>(k % 6),
                              static_cast<uint8_t>(k * 11), static_cast<uint8_t>(k * 5), 7, 1};
        bytes.insert(bytes.end(), std::begin(op), std::end(op));
    }
    EXPECT_EQ(zrfuzz::runFuzzInput(zrtest::deliverable(name), bytes.data(), bytes.size()), "");
    const auto sem = host::Library::load(zrtest::deliverable(name)->path(), host::Interface::Version3);
    EXPECT_EQ(zrfuzz::runFuzzInput(sem, bytes.data(), bytes.size()), "") << "version 3";
}

INSTANTIATE_TEST_SUITE_P(Deliverables, Replay, ::testing::Values(ZR_DELIVERABLE_NAMES),
                         [](const auto& info) { return info.param; });

}  // namespace
