/*
 * Checks that a module bears being opened, rendered and closed repeatedly, and that its instances
 * do not disturb one another. checkCycles runs random scenarios one after another, while
 * checkInstances and checkRateSequence keep several patches alive on one host and pass them to
 * renderTogether. That function interleaves the patches block by block, records each instance and
 * audits the recordings at the end. The random scenarios and drives follow from the seed, so a
 * failing run can be repeated.
 */
#include "validate/render_checks.h"

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/patch.h"

namespace validate {

namespace {

// An instance name, built piece by piece: GCC 12 warns falsely (-Wrestrict) on "m" + std::string.
std::string numbered(const char* prefix, int n) {
    std::string name = prefix;
    name += std::to_string(n);
    return name;
}

// Gives -1 when the module has no audio input; the caller must test for it before wiring.
int firstAudioInput(const host::Instance& m) {
    for (const host::PinInfo& p : m.pins())
        if (p.direction == SE_DIR_IN && p.isAudio()) return p.index;
    return -1;
}

// Renders patches side by side, block by block, and audits every instance.
std::string renderTogether(const std::vector<host::Patch*>& patches, int blocks,
                           const std::string& label) {
    // caps[k][i] belongs to instance i of patch k, so no module may be added or removed while the
    // blocks are rendered.
    std::vector<std::vector<Capture>> caps(patches.size());
    for (size_t k = 0; k < patches.size(); ++k)
        for (auto& m : patches[k]->modules()) {
            caps[k].emplace_back();
            caps[k].back().watch(*m);
        }
    // Blocks form the outer loop, so the patches take turns and state shared between instances
    // gets a chance to show. Patches advance by their own block size: after 40 blocks, one of 64
    // is at sample 2560 and one of 100 at 4000.
    for (int b = 0; b < blocks; ++b)
        for (size_t k = 0; k < patches.size(); ++k) {
            patches[k]->renderBlock(patches[k]->blockSize());
            for (size_t i = 0; i < caps[k].size(); ++i)
                caps[k][i].append(*patches[k]->modules()[i], patches[k]->blockSize());
        }
    for (size_t k = 0; k < patches.size(); ++k)
        for (size_t i = 0; i < caps[k].size(); ++i) {
            std::string f = auditAll(caps[k][i], patches[k]->events(), true);
            if (!f.empty())
                return label + ", patch " + std::to_string(k) + " (rate " +
                       formatValue(patches[k]->sampleRate()) + "), instance " + caps[k][i].module + ": " + f;
        }
    return "";
}

}  // namespace

// Even cycles use a host that is new and dies with the cycle; odd ones use `kept`, which therefore
// carries anything left behind through 20 renders.
std::string checkCycles(const LibraryPtr& lib, uint64_t seed) {
    const auto pins = pinTable(lib);
    host::Host kept;
    Rng rng(seed ^ 0xC1C1E5ull);
    const int cycles = 40;
    for (int k = 0; k < cycles; ++k) {
        host::Host fresh;
        // All cycles draw from one generator, so a cycle's scenario depends on the draws before
        // it.
        Scenario s = randomScenario(pins, rng, 0.5, 700);
        s.label = "cycle " + std::to_string(k);
        std::string f = renderAndAudit(k % 2 ? kept : fresh, lib, s);
        if (!f.empty()) return f;
    }
    return "ok: " + std::to_string(cycles) + " cycles";
}

std::string checkInstances(const LibraryPtr& lib, uint64_t seed) {
    Rng rng(seed ^ 0x1257A4CEull);
    host::Host h;
    // Declared after the host, so the patches are destroyed before it.
    std::vector<std::unique_ptr<host::Patch>> patches;
    patches.push_back(std::make_unique<host::Patch>(h, 48000.0f, 64));
    // The patch is held by pointer, so this reference survives the growth of the vector, but not
    // the erase below.
    host::Patch& p = *patches.back();
    const int count = 4;
    for (int k = 0; k < count; ++k) {
        host::Instance& m = linked(p.add(numbered("m", k), lib));
        for (const host::PinInfo& pin : m.pins()) {
            // The plan covers 64 * 40 = 2560 samples, exactly the 40 blocks rendered below.
            if (isDrivenInput(pin)) m.setInput(pin.index, randomDrive(pin, rng, 64 * 40, 64, 0.5).plan);
        }
    }
    // A chain: each instance's first output feeds the next one's first audio input.
    for (int k = 0; k + 1 < count; ++k) {
        // Four instances give three links: m0 to m1, m1 to m2, m2 to m3.
        host::Instance& a = *p.modules()[static_cast<size_t>(k)];
        host::Instance& b = *p.modules()[static_cast<size_t>(k + 1)];
        const int in = firstAudioInput(b);
        // Modules without an audio input or an output stay unlinked and are still rendered side by
        // side.
        if (in >= 0 && !a.outputPins().empty())
            p.wire(a.name() + ":#" + std::to_string(a.outputPins()[0]), b.name() + ":#" + std::to_string(in));
    }
    // A block size other than the first patch's makes the two run out of step.
    patches.push_back(std::make_unique<host::Patch>(h, 48000.0f, 100));
    linked(patches.back()->add("n0", lib));
    linked(patches.back()->add("n1", lib));
    std::string f = renderTogether({patches[0].get(), patches[1].get()}, 40,
                                   "four instances in one patch beside a second patch");
    if (!f.empty()) return f;
    // The first patch goes; the second keeps rendering on the host's shared blocks.
    patches.erase(patches.begin());
    // After the erase, index 0 is the former second patch, which goes on from where its 40 blocks
    // ended.
    return renderTogether({patches[0].get()}, 10, "after the first patch was destroyed");
}

std::string checkRateSequence(const LibraryPtr& lib) {
    host::Host h;
    std::vector<std::unique_ptr<host::Patch>> patches;
    // The rates jump up and down, so data computed for one rate but shared by all instances would
    // be wrong for patches opened earlier.
    for (float rate : {44100.0f, 96000.0f, 8000.0f, 192000.0f, 48000.0f}) {
        patches.push_back(std::make_unique<host::Patch>(h, rate, 64));
        linked(patches.back()->add(numbered("r", static_cast<int>(rate)), lib));
        // Each renders a little as soon as it is open, before the next one opens.
        std::string f = renderTogether({patches.back().get()}, 4, "opened at " + formatValue(rate));
        if (!f.empty()) return f;
    }
    std::vector<host::Patch*> all;
    for (auto& p : patches) all.push_back(p.get());
    // The earlier patches were kept open, so the one at 44100 now renders on after four others
    // have been set up.
    return renderTogether(all, 8, "all five rendered after the last opened");
}


}  // namespace validate
