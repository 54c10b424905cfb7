// One patch playing in the browser. It is built from a patch description as modhost builds
// it, and rendered a whole block at a time into a FIFO that the audio worklet drains one
// render quantum (128 frames) at a time, so its samples are modhost's for the same block size.
// A pin change takes effect at the next block the patch renders, as a status change.
#ifndef TOOLS_WEB_SESSION_H
#define TOOLS_WEB_SESSION_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/patch.h"
#include "host/patch_language/build_patch.h"

namespace web {

class Session {
public:
    static constexpr int32_t kQuantum = 128;  // the Web Audio render quantum

    // Throws host::Error for a bad patch, an unknown library or a bad pin value.
    explicit Session(const patchlang::PatchDescription& description);

    host::Patch& patch() { return *patch_; }
    const patchlang::PatchDescription& description() const { return description_; }
    const std::vector<host::OutputRef>& outputs() const { return built_.outputs; }
    // The patch's length in samples: what an offline render plays, and the span of ramp:.
    int64_t length() const { return built_.samples; }

    // The pin takes VALUE (a pin value as modhost reads it) from the next block on; before
    // start(), from clock 0. MODULE and PIN are indices. Throws host::Error.
    void setPin(int module, int pin, const std::string& value);
    // The pin plays `samples` (sample values) from the next block on, then 0.
    void setSamples(int module, int pin, std::vector<float> samples);

    // Opens the modules and renders the first block, so that what a module allocates when it
    // opens happens here and not in pull().
    void start();
    // The next quantum of every output into output(k), rendering blocks as needed. Allocates
    // nothing.
    void pull();
    const float* output(int k) const { return quantum_[static_cast<size_t>(k)].data(); }
    int outputCount() const { return static_cast<int>(taps_.size()); }
    bool started() const { return started_; }

private:
    host::Instance& instance(int module);
    void apply(int module, int pin, host::InputPlan plan);
    void renderBlockIntoFifo();

    patchlang::PatchDescription description_;
    patchlang::BuiltPatch built_;   // the patch as modhost builds it, with its libraries linked in
    host::Patch* patch_ = nullptr;  // built_'s
    std::vector<std::pair<host::Instance*, int>> taps_;
    std::vector<std::vector<float>> fifo_;     // per output: room for a block and a quantum
    std::vector<std::vector<float>> quantum_;  // per output: the quantum JavaScript reads
    int32_t fifoFill_ = 0;
    bool started_ = false;
};

}  // namespace web

#endif
