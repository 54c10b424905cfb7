/*
 * Loads a module library, builds an ordered list of named checks and runs them one after another
 * through runIsolated, writing a line for each and a closing tally. The library's face picks the
 * export checks; the rest of the list is the same for both kinds. Checks answer in text, and the
 * start of that text decides between pass, skip and failure. A stop request is looked for before
 * and after each check. The time taken by checks without a budget feeds the estimate given to the
 * progress report.
 */
#include "validate/battery.h"

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "host/stop_request.h"
#include "validate/audit.h"
#include "validate/export_checks.h"
#include "validate/sem_checks.h"
#include "validate/isolate.h"
#include "validate/link_check.h"
#include "validate/render_checks.h"

namespace validate {

namespace {

// A check's answer: "" or "ok: NOTE" passes, "skip: WHY" was not made, anything else is the
// failure.
bool passed(const std::string& text) { return text.empty() || text.rfind("ok:", 0) == 0; }
// rfind with position 0 can match only at the start, so a failure text that holds "skip:" further
// on stays a failure.
bool skipped(const std::string& text) { return text.rfind("skip:", 0) == 0; }

// The text after "ok:" or "skip:" and one blank.
std::string note(const std::string& text, size_t prefix) {
    // The comparison adds 1 when a blank follows the prefix: "ok: 12 pins" with prefix 3 gives "12
    // pins", and so does "ok:12 pins". A bare "ok:" gives an empty note.
    return text.substr(prefix + (text.size() > prefix && text[prefix] == ' '));
}

struct Check {
    std::string name;
    std::function<std::string()> run;
    double timeoutSeconds;
    double budgetSeconds;  // the wall-clock time the check is given to spend, 0 for none
};

// What is left of the battery from check `next` on: each check's budget, and for every check
// the mean time of those without a budget so far (negative before any has run).
double secondsLeft(const std::vector<Check>& checks, size_t next, double meanSeconds) {
    if (meanSeconds < 0) return -1;
    double left = 0;
    // With a mean of 2 s, three checks left and one of them budgeted 10 s, this gives 10 + 3 * 2 =
    // 16 s: a budgeted check is charged the mean on top of its budget.
    for (size_t k = next; k < checks.size(); ++k) left += checks[k].budgetSeconds + meanSeconds;
    return left;
}

}  // namespace

int runValidate(const std::string& libraryPath, const ValidateOptions& options, std::ostream& out) {
    LibraryPtr lib;
    try {
        lib = host::Library::load(libraryPath);
    } catch (const std::exception& e) {
        // Without a library there is nothing to check, so a failed load is written as one failed
        // check with its own tally.
        out << "FAIL exports: " << e.what() << "\n0 passed, 1 failed\n";
        return 1;
    }
    const uint64_t seed = options.seed;
    const double t = options.timeoutSeconds;
    std::vector<Check> checks;
    auto add = [&](std::string name, std::function<std::string()> run, double timeout, double budget = 0) {
        checks.push_back({std::move(name), std::move(run), timeout, budget});
    };
    if (lib->face() == host::Interface::Version3) {
        add("exports: MP_GetFactory, the factory and the processor's references", [&] { return checkSemFactory(lib); }, t);
        add("exports: the description", [&] { return checkSemDescription(lib); }, t);
        add("exports: a host's bad calls and events", [&] { return checkSemBadHost(lib); }, t);
        add("exports: pin traits", [&] { return checkTraits(lib); }, t);
    } else {
        add("exports: getModuleProperties", [&] { return checkProperties(lib); }, t);
        add("exports: makeModule", [&] { return checkMakeModule(lib); }, t);
        add("exports: pin declaration", [&] { return checkPinDeclaration(lib); }, t);
        add("exports: pin traits", [&] { return checkTraits(lib); }, t);
        add("exports: list texts, ranges and defaults", [&] { return checkTexts(lib); }, t);
    }
    add("links: a link output carries a table directory the oscillators can read",
        [&] { return checkLinkOutputs(lib); }, t);
    add("lifecycle: create/open/render/destroy cycles", [&] { return checkCycles(lib, seed); }, t);
    add("lifecycle: several instances alive in one host", [&] { return checkInstances(lib, seed); }, t);
    add("lifecycle: instances opened at different rates", [&] { return checkRateSequence(lib); }, t);
    // Six rates and five block sizes give 30 checks. Rate and block are captured by value because
    // the checks run after these loops have ended, while `lib` outlives the list.
    for (float rate : {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 400000.0f})
        for (int32_t block : {1, 3, 64, 1000, 4096})
            add("rates: " + formatValue(rate) + " Hz, block " + std::to_string(block) + ", defaults and list steps",
                [&lib, rate, block] { return checkRates(lib, rate, block); }, t);
    add("bounds: process writes its own stretch of the outputs only", [&] { return checkStretches(lib, seed); }, t);
    // The seconds this check is asked to spend are added to its timeout, so that they do not count
    // towards a hang. They are also its budget, which, when above 0, keeps it out of the mean.
    add("automation: random input changes inside blocks",
        [&] { return checkAutomation(lib, seed, options.seconds, 0.5, 1, "all"); }, t + options.seconds,
        options.seconds);
    for (const Hostile& hv : hostileValues())
        add("hostile: " + hv.name + " on every audio input", [&lib, hv, seed] { return checkHostile(lib, hv, seed); }, t);
    add("hostile: values just outside each range", [&] { return checkJustOutside(lib, seed); }, t);
    add("hostile: list values outside the list", [&] { return checkListOutside(lib); }, t);
    add("reach: a delay time just past what the module reaches, in every unit, wraps as its memory says",
        [&] { return checkDelayReach(lib); }, t);
    // seed + 1 here and seed + 2 below give the two status checks seeds of their own, apart from
    // the automation check's. Their budget stays 0, so their time enters the mean.
    add("status: output unchanged from status 1 until status 2",
        [&] { return checkAutomation(lib, seed + 1, 0.0, 0.7, 16, "status"); }, t);
    add("status: sleep requested only while every output is static",
        [&] { return checkAutomation(lib, seed + 2, 0.0, 0.7, 16, "sleep"); }, t);
    // Halving t, 600 s to 300 s by default, leaves room for two renders in a row within this
    // check's own limit.
    add("determinism: one patch rendered in two fresh processes gives the same samples and events",
        [&] { return checkDeterminism(lib, seed, t / 2, options.freshFingerprint); }, t);
    add("determinism: rendered again in the same process, the same samples and events (but for state the "
        "design makes library-wide)",
        [&] { return checkRepeat(lib, seed); }, t);
    add("realtime: process calls and status changes never allocate, free, lock or make system calls",
        [&] { return checkRealtime(lib, seed); }, t);
    add("denormals: no denormal output from ordinary inputs, nor in a feedback tail the module flushes",
        [&] { return checkDenormals(lib, seed); }, t);

    int pass = 0, fail = 0, skip = 0;
    using Clock = std::chrono::steady_clock;
    double unbudgetedSeconds = 0;
    int unbudgeted = 0;
    for (size_t k = 0; k < checks.size(); ++k) {
        const Check& c = checks[k];
        const Clock::time_point begun = Clock::now();
        // Until a check without a budget has finished there is no mean, so -1 is passed, which
        // also avoids a division by zero. The share shown is k / n, so it starts at 0 and stays
        // below 1.
        if (options.progress != nullptr)
            options.progress->show(static_cast<double>(k) / static_cast<double>(checks.size()),
                                   secondsLeft(checks, k, unbudgeted > 0 ? unbudgetedSeconds / unbudgeted : -1));
        host::throwIfStopRequested();
        IsolatedResult r = runIsolated(c.run, c.timeoutSeconds);
        host::throwIfStopRequested();  // a check ended by the stop has no result to write
        // A budgeted check would distort the mean, since its length is set by the budget;
        // secondsLeft adds that budget separately.
        if (c.budgetSeconds == 0) {
            unbudgetedSeconds += std::chrono::duration<double>(Clock::now() - begun).count();
            ++unbudgeted;
        }
        if (options.progress != nullptr) options.progress->clear();
        // The prefixes count only when the check completed; one that crashed or hung fails
        // whatever its text holds. The 5 and 3 passed to note are the lengths of "skip:" and
        // "ok:".
        if (r.completed && skipped(r.text)) {
            ++skip;
            out << "SKIP " << c.name << ": " << note(r.text, 5) << "\n";
        } else if (r.completed && passed(r.text)) {
            ++pass;
            out << "PASS " << c.name;
            if (!r.text.empty()) out << " (" << note(r.text, 3) << ")";
            out << "\n";
        } else {
            ++fail;
            out << "FAIL " << c.name << ": " << r.text << "\n";
        }
        // Flushed after each check, so that finished lines are out even if the run ends early and
        // a child forked later inherits no unwritten text.
        out.flush();
    }
    out << pass << " passed, " << fail << " failed";
    if (skip > 0) out << ", " << skip << " skipped";
    out << "\n";
    // Skipped checks do not turn the result into a failure.
    return fail == 0 ? 0 : 1;
}

}  // namespace validate
