// The libFuzzer entry of one deliverable: the library named at build time, loaded once.
#include <cstdio>
#include <cstdlib>

#include "host/library.h"
#include "tests/fuzz/fuzz_driver.h"

namespace {
std::shared_ptr<host::Library>& library() {
    static std::shared_ptr<host::Library> lib;
    return lib;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    library() = host::Library::load(ZR_FUZZ_LIBRARY);
    return 0;
}

// ZR_FUZZ_MEMORY_ONLY=1 leaves the host's rules unchecked, so that a module with a known rule
// fault can still be searched for memory faults.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool memoryOnly = std::getenv("ZR_FUZZ_MEMORY_ONLY") != nullptr;
    const std::string fault = zrfuzz::runFuzzInput(library(), data, size);
    if (!fault.empty() && !memoryOnly) {
        std::fprintf(stderr, "%s: %s\n", ZR_FUZZ_LIBRARY, fault.c_str());
        std::abort();
    }
    return 0;
}
