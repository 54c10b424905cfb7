# The two commands of the README: `make demo` and `make test`. Both set up a fresh Debian
# machine first (installing missing packages as root), then build.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_CXX   ?= clang++-14
# Seconds of fuzzing per deliverable: `make fuzz`, and the short run inside `make test`.
FUZZ_SECONDS      ?= 600
TEST_FUZZ_SECONDS ?= 20
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: setup build build-asan build-fuzz demo test test-native test-asan test-fuzz fuzz bench clean

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_SANITIZE=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The deliverables and one libFuzzer program per deliverable, built by clang.
build-fuzz: setup
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DZR_FUZZ=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Renders every patch in examples/ to build/examples/NAME.wav.
demo: build
	@scripts/render-examples.sh $(BUILD)

test-native: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Each deliverable's fuzz program for a while (the host interface driven by random bytes).
fuzz: build-fuzz
	@tests/fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

test-fuzz: build-fuzz
	@tests/fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(TEST_FUZZ_SECONDS)

# The suite twice: as built, and under the address and undefined-behaviour sanitizers (both
# run `modhost validate` on every deliverable); then a short fuzz run of each deliverable.
test: test-native test-asan test-fuzz

bench: build
	@$(BUILD)/bin/zr_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
