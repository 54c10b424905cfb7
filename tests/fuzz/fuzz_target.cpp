// The libFuzzer entry of one deliverable: the library named at build time, loaded once, and
// every input driven through both its faces (version 2, then version 3).
#include <cstdio>
#include <cstdlib>

#include "host/library.h"
#include "tests/fuzz/fuzz_driver.h"

namespace {
std::shared_ptr<host::Library>& library(host::Interface face) {
    static std::shared_ptr<host::Library> libs[2];
    return libs[face == host::Interface::Version3 ? 1 : 0];
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (host::Interface face : {host::Interface::Version2, host::Interface::Version3})
        library(face) = host::Library::load(ZR_FUZZ_LIBRARY, face);
    return 0;
}

// ZR_FUZZ_MEMORY_ONLY=1 leaves the host's rules unchecked, so that a module with a known rule
// fault can still be searched for memory faults.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool memoryOnly = std::getenv("ZR_FUZZ_MEMORY_ONLY") != nullptr;
    for (host::Interface face : {host::Interface::Version2, host::Interface::Version3}) {
        const std::string fault = zrfuzz::runFuzzInput(library(face), data, size);
        if (!fault.empty() && !memoryOnly) {
            std::fprintf(stderr, "%s (version %d face): %s\n", ZR_FUZZ_LIBRARY,
                         face == host::Interface::Version3 ? 3 : 2, fault.c_str());
            std::abort();
        }
    }
    return 0;
}
