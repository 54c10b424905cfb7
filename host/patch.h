// Several instances in one host, wired output -> input, rendered block by block in
// dependency order.
#ifndef HOST_PATCH_H
#define HOST_PATCH_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"
#include "host/log_event.h"

namespace host {

struct OutputRef {
    std::string module;
    int pin = 0;
};

struct RenderResult {
    std::vector<std::string> channelNames;     // "module:Pin"
    std::vector<std::vector<float>> channels;  // one per requested output
    std::vector<LogEvent> events;
};

// Where a streaming render hands what it renders, as it goes: after each block, the block's
// samples of the requested outputs (one pointer per output, `count` samples each, valid during
// the call only), then the events logged during the block, in order.
class RenderSink {
public:
    virtual ~RenderSink() = default;
    virtual void samples(const std::vector<const float*>& channels, int32_t count) = 0;
    virtual void events(const std::vector<LogEvent>& events) = 0;
};

class Patch {
public:
    static constexpr int32_t kMaxBlock = 8192;
    static constexpr float kMaxRate = 768000.0f;

    // Throws host::Error for a block outside 1..8192 or a rate outside 1..768000.
    Patch(Host& host, float sampleRate, int32_t blockSize);

    // Link pins carry the host's table provider unless `links` is LinkMode::Unwired.
    Instance& add(const std::string& name, std::shared_ptr<Library> library,
                  LinkMode links = LinkMode::TableProvider);
    Instance& module(const std::string& name);
    const std::vector<std::unique_ptr<Instance>>& modules() const { return modules_; }

    // "module:Pin" -> "module:Pin" (the module name ends at the first ':'): an audio output to
    // an audio input, or a link output to a link input.
    void wire(const std::string& from, const std::string& to);
    // Takes a module out of the patch, also between blocks: the inputs it fed are unwired (an
    // audio input then holds 0, a link input receives 0) and it is destroyed.
    void remove(const std::string& name);
    void setNoSleep(bool noSleep);

    float sampleRate() const { return sampleRate_; }
    int32_t blockSize() const { return blockSize_; }
    int64_t clock() const { return clock_; }

    // Opens every module, in the order they were added, once the wiring is known. The first
    // block does it if nobody did.
    void open();
    // Renders the next `count` samples (at most one block) through every module in order.
    void renderBlock(int32_t count);
    // Renders `samples` samples from the current clock, keeping the requested outputs.
    RenderResult render(int64_t samples, const std::vector<OutputRef>& outputs);
    // Renders `samples` samples from the current clock into `sink`, block by block, keeping
    // nothing: the events it hands on leave events(), so memory stays flat however long the
    // render. An exception from the sink stops the render there.
    void stream(int64_t samples, const std::vector<OutputRef>& outputs, RenderSink& sink);
    // "module:Pin" of each output, checked; throws host::Error for a pin that is no audio pin.
    std::vector<std::string> channelNames(const std::vector<OutputRef>& outputs);
    // Every output pin of every module, in module order then pin order.
    std::vector<OutputRef> allOutputs() const;

    std::vector<LogEvent>& events() { return events_; }

private:
    std::vector<std::pair<Instance*, int>> taps(const std::vector<OutputRef>& outputs);
    void order();
    std::pair<Instance*, int> parseEnd(const std::string& end);

    Host& host_;
    float sampleRate_;
    int32_t blockSize_;
    std::vector<std::unique_ptr<Instance>> modules_;
    std::vector<std::pair<Instance*, Instance*>> edges_;  // from -> to
    std::vector<Instance*> order_;
    bool ordered_ = false;
    bool noSleep_ = false;
    int64_t clock_ = 0;
    std::vector<LogEvent> events_;
};

}  // namespace host

#endif
