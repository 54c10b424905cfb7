// The checks that render: instances through their lifecycle, every rate and block size, the
// stretch each process call writes, random automation against the audits, hostile input
// values, and two renders of one patch against each other. Each returns "" or "ok: NOTE" when
// it holds, else the first fault with the input sequence that led to it.
#ifndef VALIDATE_RENDER_CHECKS_H
#define VALIDATE_RENDER_CHECKS_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/instance.h"
#include "validate/audit.h"
#include "validate/bare_host.h"
#include "validate/battery.h"

namespace validate {

// Instances created, opened, rendered and destroyed in turn; several alive in one host; and
// opened one after another at different rates.
std::string checkCycles(const LibraryPtr& lib, uint64_t seed);
std::string checkInstances(const LibraryPtr& lib, uint64_t seed);
std::string checkRateSequence(const LibraryPtr& lib);

// Defaults, then every list input stepped through its entries, at one rate and block size.
std::string checkRates(const LibraryPtr& lib, float rate, int32_t block);
// Every list input stepped through all its entries in turn (the others at their defaults),
// each entry held `hold` samples so that the changes fall at every offset of a block.
Scenario listSteps(const std::vector<host::PinInfo>& pins, float rate, int32_t block, int64_t hold);

// Process calls write exactly their stretch of every output and nothing of the inputs.
std::string checkStretches(const LibraryPtr& lib, uint64_t seed);

// Random scenarios for `seconds` of wall-clock time and at least `minRounds` rounds, audited
// by `which`: "all", "status" (outputs hold still after status 1) or "sleep" (sleep only
// while static).
std::string checkAutomation(const LibraryPtr& lib, uint64_t seed, double seconds, double staticBias,
                            int minRounds, const std::string& which);

// Non-finite, huge and denormal values on every audio input, values just outside each range,
// and list values outside the list.
struct Hostile {
    std::string name;
    float value;
};

std::vector<Hostile> hostileValues();
std::string checkHostile(const LibraryPtr& lib, const Hostile& hv, uint64_t seed);
std::string checkJustOutside(const LibraryPtr& lib, uint64_t seed);
std::string checkListOutside(const LibraryPtr& lib);
// A delay time just past what the module reaches (host/delay_reach.h), in every unit its
// list chooses, at rates below and on both sides of a memory step, with the other lists at
// their defaults and each of their entries: the module neither fails nor gives a non-finite
// sample, and it wraps as it declares (each value sounds as the one a whole number of memory
// spans nearer, within the reach).
std::string checkDelayReach(const LibraryPtr& lib);

// A render as lines of text: every event, and a hash of every 256 samples of each output.
std::string fingerprintOf(const RenderResult& result);
// The fingerprint of the random scenario of `seed`.
std::string renderFingerprint(const LibraryPtr& lib, uint64_t seed);

// Two renders of one random scenario in fresh processes give the same events and samples.
// `fresh` renders renderFingerprint in a new process of this program; without it the check
// forks (and, where there is no fork, is skipped).
std::string checkDeterminism(const LibraryPtr& lib, uint64_t seed, double timeout, const FreshFingerprint& fresh);
// The same scenario rendered twice in one process agrees too, except for inputs that drive
// state the library's instances share by design (they keep their defaults here).
std::string checkRepeat(const LibraryPtr& lib, uint64_t seed);

// Process calls and status changes never allocate, free, lock or make system calls, but for
// the one status change the design lets allocate (validate/module_rules.h).
std::string checkRealtime(const LibraryPtr& lib, uint64_t seed);

// No output sample is denormal, from ordinary inputs falling silent, nor in a feedback tail
// the module flushes.
std::string checkDenormals(const LibraryPtr& lib, uint64_t seed);

// Set-up several of the checks share: a scenario of defaults only, and the link inputs wired.
inline Scenario defaults(float rate, int32_t block, int64_t length) {
    Scenario s;
    s.sampleRate = rate;
    s.blockSize = block;
    s.length = length;
    return s;
}

// Wires every link input of the instance to the table provider.
inline host::Instance& linked(host::Instance& m) {
    for (const host::PinInfo& p : m.pins())
        if (p.isLink() && p.direction == SE_DIR_IN) m.setLink(p.index, linkDirectory(), true);
    return m;
}

}  // namespace validate

#endif
