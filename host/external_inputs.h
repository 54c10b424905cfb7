// Inputs of one instance fed from outside the host's own plans, such as a plug-in host's
// ports, and the block rendering that goes with them. For every block the caller hands each
// input what it carries (a stream's samples, a constant plus optional samples, or a list
// value); the inputs then tell the instance their status changes, so that a module's static
// paths and its sleep work as they do with planned inputs:
//
// - A stream (a signal such as a track's audio) reports streaming (2) from the start and never
//   anything else, whatever its samples hold: its silence is still part of the stream, so a
//   module keeps the timing it has with a streaming input in modhost (line_drop's cycle runs
//   on through a track's silence instead of sleeping).
// - A list input reports static (1) with its value when the value differs from the last one
//   reported, at the start of the block.
// - A sum (a knob plus its modulation samples) reports streaming (2) at the first sample that
//   departs from the static value it last reported, and static (1) at the start of a block
//   whose samples are all equal once they have held that value for at least staticRun()
//   samples (a whole block of the module's, and never fewer than kMinStaticRun, so that short
//   blocks cannot make a stream look static). A constant part that changes while the samples
//   stay static reports the new sum static at once (a knob turned while nothing modulates it).
// - A sum's constant part may also step within a block (an input given allowSteps): from the
//   step's sample on the input carries the new constant. A static input reports each step that
//   changes its value as static (1) at that sample, as a timeline's step in a plan does; a
//   streaming one carries it in its samples.
//
// Values are compared bit for bit, so a NaN held still counts as static. Rendering allocates
// nothing: the room for every input's state is taken when the inputs are added.
#ifndef HOST_EXTERNAL_INPUTS_H
#define HOST_EXTERNAL_INPUTS_H

#include <cstdint>
#include <vector>

#include "host/instance.h"

namespace host {

class ExternalInputs {
public:
    static constexpr int32_t kMinStaticRun = 64;

    // How an input is fed.
    enum class Kind {
        Stream,  // the samples as given (none: silence), always streaming
        Sum,     // a constant plus the samples, if any: a knob and a modulation input
        List     // a list value
    };

    explicit ExternalInputs(Instance& instance);
    ExternalInputs(const ExternalInputs&) = delete;
    ExternalInputs& operator=(const ExternalInputs&) = delete;

    // Takes over an input of the instance before its first block (host::Error if the pin is
    // not an input of that kind, is wired, or the instance has started).
    void add(int pin, Kind kind);

    // What an input carries in the next block. `samples` (may be null) must hold the block's
    // count of samples until render returns. Until the first call an input carries 0.
    void setSamples(int pin, const float* samples);
    void setSum(int pin, float constant, const float* samples);
    void setList(int pin, float value);
    // Lets a Sum input step within a block: room for one step per sample of a block, taken
    // now. Before the first block.
    void allowSteps(int pin);
    // From `offset` (0 <= offset < the block's count) on, the next block's constant is
    // `constant` (the samples still add to it). Steps come in offset order after setSum; a
    // step at the offset of the previous one replaces it. The last step's constant is the
    // input's constant after the block.
    void stepSum(int pin, int32_t offset, float constant);

    // Opens the instance and delivers every input's initial status at `clock` without
    // rendering: streams streaming, sums static at their constant (their samples are not
    // known yet), list inputs with their value.
    void start(int64_t clock);
    // Reports the status changes of the block at `clock` and renders it (count <= the
    // instance's block size).
    void render(int64_t clock, int32_t count);
    // A list input's new value carried out now, between blocks, as a status change at `clock`
    // with no process call (for a change that must not run inside a block).
    void deliverList(int pin, float value, int64_t clock);

    int32_t staticRun() const { return staticRun_; }
    Instance& instance() { return instance_; }

private:
    struct Step {
        int32_t offset;
        float constant;
    };
    struct Input {
        int pin = 0;
        Kind kind = Kind::Stream;
        float constant = 0.0f;
        const float* samples = nullptr;
        float listValue = 0.0f;
        bool streaming = false;
        uint32_t staticBits = 0;    // the samples' value while static
        uint32_t reportedBits = 0;  // the static value the module last received (sum or list)
        uint32_t heldBits = 0;      // the last sample seen, held for heldCount samples
        int32_t heldCount = 0;
        std::vector<Step> steps;    // this block's, in offset order (room kept: allowSteps)
        bool stepping = false;
    };

    Input& input(int pin);
    void fill(Input& in, float* buffer, int32_t count) const;
    void watch(Input& in, int64_t clock, int32_t count);
    // The static reports of the steps before sample `until` of the block at `clock`.
    void reportSteps(Input& in, int64_t clock, int32_t until);

    Instance& instance_;
    int32_t staticRun_;
    std::vector<Input> inputs_;
    std::vector<int> slotOfPin_;  // index into inputs_, or -1
};

}  // namespace host

#endif
