// Drives one instance of a module library through a sequence decoded from bytes: input status
// changes and values at clocks inside blocks, stream starts, resume notifications, block
// splits and render calls. Shared by the libFuzzer targets and the regression replay test.
#ifndef TESTS_FUZZ_FUZZ_DRIVER_H
#define TESTS_FUZZ_FUZZ_DRIVER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/library.h"

namespace zrfuzz {

// "" when the render kept the host's rules (outputs finite while every input was, outputs
// static after status 1, sleep only while static); else the fault and the decoded sequence.
// Memory faults are the sanitizers' to find.
std::string runFuzzInput(const std::shared_ptr<host::Library>& library, const uint8_t* data,
                         size_t size);

}  // namespace zrfuzz

#endif
