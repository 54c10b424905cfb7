// The libFuzzer entry of the LV2 bridge: every plug-in of the bundle of the same build, loaded
// as hosts load it.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/lv2_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = zrfuzz::runLv2FuzzInput(data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "zr_lv2_bridge: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
