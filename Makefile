# The two commands of the README: `make demo` and `make test`. Every target first installs the
# Debian packages it needs on a fresh machine (as root; anyone else is told which):
# scripts/setup.sh GROUP... installs the build's own (compiler, CMake, the libraries the build
# links) and each group's file in scripts/setup.d/ (the README's "What each target installs").
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
WIN_BUILD  ?= build-win32
WIN64_BUILD ?= build-win64
FUZZ_BUILD ?= build-fuzz
WEB_BUILD  ?= build-web
# Where `make web` puts the playground, and the port `make play` serves it on.
WEB_DIR    ?= $(BUILD)/web
PORT       ?= 8000
FUZZ_CXX   ?= clang++-14
# Seconds of fuzzing per deliverable: `make fuzz`, and the short run inside `make test`.
FUZZ_SECONDS      ?= 600
TEST_FUZZ_SECONDS ?= 20
# Fuzz programs run at once (each takes one core).
FUZZ_JOBS         ?= 2
JOBS       ?= $(shell nproc)
# Where `make install-lv2` puts the bundle.
LV2_INSTALL_DIR ?= $(HOME)/.lv2
CMAKE_ARGS ?=
# Our own code's warnings stop every build of ours (WERROR=OFF to build despite them, say
# with a newer compiler than the one the project is kept clean with).
WERROR     ?= ON
ZR_CMAKE   := -DZR_WERROR=$(WERROR) $(CMAKE_ARGS)
MAKEFLAGS  += --no-print-directory

.PHONY: help setup build build-asan build-tsan build-fuzz dll dist lv2 install-lv2 web play demo docs test \
        test-native test-asan test-tsan test-wine test-fuzz test-web test-long fuzz bench bench-peers clean

SETUP := scripts/setup.sh

# Plain `make`: the targets, and nothing built or installed (each target below installs what
# it needs, `make setup` and `make test` everything, so that is asked for by name only).
help:
	@echo "make TARGET, where TARGET is one of (see the README):"
	@echo "  demo         set up the build, build, render examples/ to $(BUILD)/examples/*.wav"
	@echo "  test         install every group of packages (Wine, emscripten, Chromium, Ardour...), run every test"
	@echo "  build        set up the build's own packages and build into $(BUILD)/"
	@echo "  test-native  the tests of the native build (and the real LV2 hosts, the guide in a browser)"
	@echo "  test-asan, test-tsan, test-wine, test-fuzz, test-web   one stage of make test"
	@echo "  test-long    the long tests (minutes, gigabytes of disk): a render past 4 GiB read back whole"
	@echo "  dll, dist    the Windows modules and modhost.exe; the folder users get"
	@echo "  lv2, install-lv2, web, play, docs, bench, bench-peers, fuzz, setup, clean"

# Everything every target needs (what `make test` installs first).
setup:
	@$(SETUP) all

build:
	@$(SETUP)
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(ZR_CMAKE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan:
	@$(SETUP)
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_SANITIZE=ON $(ZR_CMAKE) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# Only the deliverables and the threads test, under ThreadSanitizer.
build-tsan:
	@$(SETUP)
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZR_TSAN=ON $(ZR_CMAKE) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)

# The deliverables as 64-bit Windows modules (NAME.sem, and modhost.exe) into $(WIN64_BUILD)
# and as 32-bit Windows DLLs (and modhost.exe) into $(WIN_BUILD), cross-compiled with
# mingw-w64, and the installer packed from both with makensis.
dll: build
	@$(SETUP) wine installer
	@cmake -S . -B $(WIN64_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-mingw64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DZR_NATIVE_BUILD_DIR=$(abspath $(BUILD)) $(ZR_CMAKE) >/dev/null
	@cmake --build $(WIN64_BUILD) -j $(JOBS)
	@cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-mingw32.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DZR_NATIVE_BUILD_DIR=$(abspath $(BUILD)) \
	  -DZR_WIN64_BUILD_DIR=$(abspath $(WIN64_BUILD)) $(ZR_CMAKE) >/dev/null
	@cmake --build $(WIN_BUILD) -j $(JOBS)

# The LV2 bundle of every plug-in: $(BUILD)/lv2/zr-modules.lv2 (`make build` makes it too).
lv2: build
	@cmake --build $(BUILD) --target lv2 -j $(JOBS)
	@echo "$(BUILD)/lv2/zr-modules.lv2"

# The bundle copied to ~/.lv2, or to $(LV2_INSTALL_DIR), replacing an older copy.
install-lv2: lv2
	@mkdir -p "$(LV2_INSTALL_DIR)"
	@rm -rf "$(LV2_INSTALL_DIR)/zr-modules.lv2"
	@cp -r $(BUILD)/lv2/zr-modules.lv2 "$(LV2_INSTALL_DIR)/"
	@echo "installed $(LV2_INSTALL_DIR)/zr-modules.lv2"

# What users download (tools/installer/dist.py): the Windows download in $(WIN_BUILD)/dist
# (the installer, the stripped modules of both kinds, INSTALL.txt and the module guide) and
# packed as $(WIN_BUILD)/zr-modules-VERSION-windows.zip, and the LV2 bundle with its own
# installation text as $(WIN_BUILD)/zr-modules.lv2.tar.gz.
dist: dll lv2 docs
	@/usr/bin/python3 tools/installer/dist.py --win-build $(WIN_BUILD) --build $(BUILD)

# The deliverables and one libFuzzer program per deliverable, built by clang.
build-fuzz:
	@$(SETUP) fuzz
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DZR_FUZZ=ON $(ZR_CMAKE) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The browser playground in $(WEB_DIR): the host library and every deliverable compiled to
# WebAssembly with emscripten into one program, and a page per module that plays it.
web:
	@$(SETUP) web
	@cmake -S . -B $(WEB_BUILD) -DCMAKE_TOOLCHAIN_FILE=$$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DZR_WEB_DIR=$(abspath $(WEB_DIR)) $(ZR_CMAKE) >/dev/null
	@cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the playground on 127.0.0.1 (make play PORT=N) and prints its address.
play: web
	@/usr/bin/python3 tools/web/serve.py $(WEB_DIR) --port $(PORT)

# Renders every patch in examples/ to build/examples/NAME.wav.
demo: build
	@scripts/render-examples.sh $(BUILD)

# The module guide, a static site in build/docs/ (open build/docs/index.html): pins, sounds,
# pictures and CPU figures, all made from the modules.
docs: demo
	@$(SETUP) docs
	@/usr/bin/python3 docs/build_guide.py --build $(BUILD)

# The real LV2 hosts and the guide in a browser are among its tests.
test-native: build
	@$(SETUP) lv2 docs browser
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Instances of every deliverable made, opened and rendered on several threads at once: no data
# race (and a fixture with a planted race must be reported).
test-tsan: build-tsan
	@cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The DLLs' export and import tables, the same patches rendered by the Linux build and by the
# Windows builds under Wine, `modhost.exe validate` on every DLL under Wine, both loader tests
# (tests/abi/, tests/abi_sem/), and the installer and its uninstaller run under Wine.
test-wine: build dll
	@cd $(WIN64_BUILD) && ctest --output-on-failure -j $(JOBS)
	@cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS)

# What takes minutes and gigabytes of disk, kept out of `make test`: an hour of eight outputs
# (5.5 GB) rendered to a WAV and read back whole, by libsndfile and by Python's soundfile.
test-long: build
	@$(SETUP) docs
	@/usr/bin/python3 tests/modhost/long_render.py $(BUILD)/bin/modhost $(BUILD)/test-long

# The playground's build step on small objects, then its pages in headless Chromium, their
# renders against the native modhost.
test-web: build web
	@$(SETUP) browser
	@/usr/bin/python3 tests/web/test_localize_symbols.py
	@/usr/bin/python3 tests/web/test_playground.py --site $(WEB_DIR) --modhost $(BUILD)/bin/modhost

# Each deliverable's fuzz program for a while (the host interface driven by random bytes).
fuzz: build-fuzz
	@FUZZ_JOBS=$(FUZZ_JOBS) tests/fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

test-fuzz: build-fuzz
	@FUZZ_JOBS=$(FUZZ_JOBS) tests/fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(TEST_FUZZ_SECONDS)

# The suite twice, as built and under the address and undefined-behaviour sanitizers (both run
# `modhost validate` on every deliverable), the threads test under ThreadSanitizer, then the
# Windows build against the Linux one and through the battery, then a short fuzz run of each
# deliverable, then the browser playground against modhost.
test: setup test-native test-asan test-tsan test-wine test-fuzz test-web

# One table: every routine (bench/scenarios/) on the Linux build (Google Benchmark and modhost
# bench, through either face), as a 32-bit DLL and as a 64-bit .sem under Wine (modhost.exe
# bench), with denormal inputs, beside the peers; then the targets and the memory of long
# renders. Figures in $(BUILD)/bench/figures.json.
# The peers' packages are installed before the build, whose configuration looks for them.
BENCH_REPEAT ?= 5
bench:
	@$(SETUP) peers
	@$(MAKE) build dll
	@/usr/bin/python3 bench/run_bench.py --build $(BUILD) --win-build $(WIN_BUILD) --win64-build $(WIN64_BUILD) --repeat $(BENCH_REPEAT)

# Other projects' routines doing our modules' jobs (STK, Faust, a block memcpy), timed alike.
bench-peers:
	@$(SETUP) peers
	@$(MAKE) build
	@$(BUILD)/bin/zr_bench_peers

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(WIN_BUILD) $(WIN64_BUILD) $(FUZZ_BUILD) $(WEB_BUILD)
