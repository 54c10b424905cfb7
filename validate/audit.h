// One render of one module library under a scripted input sequence, and the audits the
// validator and the fuzzer apply to what came out: finite audio, outputs that hold still while
// their last status says static, and sleep requests only while every output is static.
#ifndef VALIDATE_AUDIT_H
#define VALIDATE_AUDIT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/log_event.h"
#include "host/patch.h"

namespace validate {

// The plan of one input together with a readable line per segment, so that a failure can
// name the exact input sequence that led to it.
struct Drive {
    int pin = 0;
    host::InputPlan plan;
    std::vector<std::string> text;  // one per segment, "@CLOCK what"

    void add(int64_t clock, host::Signal signal, std::string what);
};

struct Scenario {
    float sampleRate = 48000.0f;
    int32_t blockSize = 64;
    int64_t length = 0;            // samples
    std::vector<Drive> drives;     // inputs not listed keep their defaults
    std::vector<int32_t> splits;   // block lengths, cycled (each clamped to the block size);
                                   // empty: whole blocks
    bool finiteInputs = true;      // every input sample finite: the outputs must be too
    bool linked = true;            // link inputs wired to the table provider (else unwired)
    std::string label;

    // Rate, block, splits and each driven input's segments up to `clock`.
    std::string describe(const std::vector<host::PinInfo>& pins, int64_t clock) const;
};

// The output samples of one instance from clock 0, one vector per audio output.
struct Capture {
    std::string module;
    std::vector<int> pins;
    std::vector<std::string> names;
    std::vector<std::vector<float>> samples;

    void watch(host::Instance& instance);
    void append(host::Instance& instance, int32_t count);
};

// Each audit returns "" when it holds, else the first fault, with its clock.
std::string auditFinite(const Capture& capture);
// No output sample is denormal (nonzero and smaller than the least normal float).
std::string auditNoDenormals(const Capture& capture);
std::string auditStatusHolds(const Capture& capture, const std::vector<host::LogEvent>& events);
std::string auditSleepStatic(const Capture& capture, const std::vector<host::LogEvent>& events);
// All three (finiteness only when the inputs were finite), prefixed by the scenario's
// description when something fails. `faultClock` receives the clock of the fault if known.
std::string auditAll(const Capture& capture, const std::vector<host::LogEvent>& events,
                     bool finiteInputs);

struct RenderResult {
    std::vector<host::PinInfo> pins;
    Capture capture;
    std::vector<host::LogEvent> events;
};

// Renders the scenario through one new instance in a new patch of `host`. `beforeBlock`, if
// given, learns the clock of each block before it is rendered.
RenderResult renderScenario(host::Host& host, const std::shared_ptr<host::Library>& library,
                            const Scenario& scenario,
                            const std::function<void(int64_t clock)>& beforeBlock = {});
// Renders and audits; "" when everything holds, else the fault and the input sequence.
std::string renderAndAudit(host::Host& host, const std::shared_ptr<host::Library>& library,
                           const Scenario& scenario);

// The table directory a link input is wired to: the one link of this system is the
// multi-oscillators' "ZR_Osc_Link", an array of 21 table addresses (entry 0: 513 floats of a
// sine cycle; entries 1..20: 256 rows of 516 floats). Each array is allocated at exactly its
// size, so that the address sanitizer sees any read past it. Made once per process.
intptr_t linkDirectory();

// --- input material ---

using Rng = std::mt19937_64;
double uniform(Rng& rng, double lo, double hi);
// A deterministic value in [0, 1) for (seed, clock): streams are functions of the clock.
double hashUnit(uint64_t seed, int64_t clock);

// The pins a host drives: inputs proper (direction 0), audio or list.
bool isDrivenInput(const host::PinInfo& pin);
// An audio input's usual span in sample values: its range, or around its default.
std::pair<double, double> valueSpan(const host::PinInfo& pin);

// A random plan for one input over `length` samples: changes at clock 0, at random clocks,
// at block starts, mid-block and at the last sample of a block; constants inside and beyond
// the span, list entries, random and swept streams. `staticBias` in [0,1] raises the share
// of constants.
Drive randomDrive(const host::PinInfo& pin, Rng& rng, int64_t length, int32_t blockSize,
                  double staticBias = 0.5);
// A random scenario over every driven input of the instance's pin table.
Scenario randomScenario(const std::vector<host::PinInfo>& pins, Rng& rng, double staticBias,
                        int64_t maxLength);

std::string formatValue(double v);

}  // namespace validate

#endif
