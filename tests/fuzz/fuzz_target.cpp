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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = zrfuzz::runFuzzInput(library(), data, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", ZR_FUZZ_LIBRARY, fault.c_str());
        std::abort();
    }
    return 0;
}
