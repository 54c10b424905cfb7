/*
 * Holds modules wired into a graph and renders them block by block, sources before the modules
 * they feed. add and wire build the graph until the first open sorts it; after that both refuse,
 * while remove still works. render and stream both loop over renderBlock, which advances the
 * shared clock, and read the requested pins' buffers after each block. Modules log into the one
 * events_ list: render copies what its own blocks added, stream hands the events on and empties
 * the list.
 */
#include "host/patch.h"

#include <algorithm>
#include <map>

#include "host/error.h"

namespace host {

Patch::Patch(Host& host, float sampleRate, int32_t blockSize)
    : host_(host), sampleRate_(sampleRate), blockSize_(blockSize) {
    if (blockSize < 1 || blockSize > kMaxBlock)
        throw Error("block size " + std::to_string(blockSize) + " is outside 1..8192");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(sampleRate >= 1.0f && sampleRate <= kMaxRate))
        throw Error("sample rate " + std::to_string(sampleRate) + " is outside 1..768000");
}

Instance& Patch::add(const std::string& name, std::shared_ptr<Library> library, LinkMode links) {
    if (ordered_) throw Error("modules must be added before the first block");
    // A ':' in a name would make it unreachable from wire, since parseEnd cuts at the first one.
    if (name.empty() || name.find(':') != std::string::npos)
        throw Error("bad module name '" + name + "' (empty, or holds ':')");
    for (auto& m : modules_)
        if (m->name() == name) throw Error("module name '" + name + "' is used twice");
    modules_.push_back(std::make_unique<Instance>(host_, std::move(library), name, sampleRate_, blockSize_, links));
    // The module keeps the address of this patch's list, so the Patch must stay in place while its
    // modules live.
    modules_.back()->setLog(&events_);
    modules_.back()->setNoSleep(noSleep_);
    return *modules_.back();
}

Instance& Patch::module(const std::string& name) {
    for (auto& m : modules_)
        if (m->name() == name) return *m;
    throw Error("no module named '" + name + "' in the patch");
}

std::pair<Instance*, int> Patch::parseEnd(const std::string& end) {
    // "osc:Out:L" splits into module "osc" and pin "Out:L".
    const size_t colon = end.find(':');
    if (colon == std::string::npos) throw Error("wire end '" + end + "' is not 'module:Pin'");
    Instance& m = module(end.substr(0, colon));
    return {&m, m.pinIndex(end.substr(colon + 1))};
}

void Patch::wire(const std::string& from, const std::string& to) {
    if (ordered_) throw Error("wires must be made before the first block");
    auto [src, srcPin] = parseEnd(from);
    auto [dst, dstPin] = parseEnd(to);
    // Catches only a module wired to itself; longer cycles come out in order().
    if (src == dst) throw Error("wire '" + from + "' -> '" + to + "' makes a cycle");
    dst->wireFrom(dstPin, *src, srcPin);
    // Recorded after wireFrom, so a wire it refuses by throwing leaves no edge. Two wires between
    // the same modules make two edges.
    edges_.emplace_back(src, dst);
}

void Patch::remove(const std::string& name) {
    // An unknown name throws here, before anything has changed. The other modules, edges_ and
    // order_ hold plain pointers to the instance, so all of them let go before the last erase
    // destroys it. The order that remains is still valid without a new sort, because taking a
    // module out adds no dependency.
    Instance* gone = &module(name);
    gone->unwireDownstream();
    for (auto& m : modules_) m->forgetDownstream(gone);
    edges_.erase(std::remove_if(edges_.begin(), edges_.end(),
                                [gone](const auto& e) { return e.first == gone || e.second == gone; }),
                 edges_.end());
    order_.erase(std::remove(order_.begin(), order_.end(), gone), order_.end());
    modules_.erase(std::find_if(modules_.begin(), modules_.end(),
                                [gone](const auto& m) { return m.get() == gone; }));
}

void Patch::setNoSleep(bool noSleep) {
    noSleep_ = noSleep;
    for (auto& m : modules_) m->setNoSleep(noSleep);
}

// Dependency order (sources first); a cycle is refused.
void Patch::order() {
    // Counts the wires into each module that still wait for their source. A module fed by two
    // wires from the same source starts at 2, and the loop below takes off both when that source
    // is placed.
    std::map<Instance*, int> incoming;
    for (auto& m : modules_) incoming[m.get()] = 0;
    for (auto& e : edges_) ++incoming[e.second];
    std::vector<Instance*> ready;
    // Walks modules_ rather than the map, so the order follows the order of adding and not memory
    // addresses.
    for (auto& m : modules_)
        if (incoming[m.get()] == 0) ready.push_back(m.get());
    order_.clear();
    while (!ready.empty()) {
        Instance* m = ready.front();
        ready.erase(ready.begin());
        order_.push_back(m);
        for (auto& e : edges_)
            if (e.first == m && --incoming[e.second] == 0) ready.push_back(e.second);
    }
    // Modules on a cycle, or fed by one, never reach 0 and are missing from order_. ordered_ then
    // stays false, so the next open sorts again.
    if (order_.size() != modules_.size()) throw Error("the patch's wiring has a cycle");
    ordered_ = true;
}

void Patch::open() {
    if (!ordered_) order();
    // renderBlock comes through here for each block, so Instance::open is called again on modules
    // already open.
    for (auto& m : modules_) m->open();
}

void Patch::renderBlock(int32_t count) {
    open();
    // A count of 0 or less renders one sample, and one above the block size is cut to it: 600 with
    // blocks of 512 renders 512. The clock moves by the clamped count.
    count = std::clamp(count, 1, blockSize_);
    // Each module gets the same clock value; it advances only once the whole block is done.
    for (Instance* m : order_) m->renderBlock(clock_, count);
    clock_ += count;
}

std::vector<std::pair<Instance*, int>> Patch::taps(const std::vector<OutputRef>& outputs) {
    std::vector<std::pair<Instance*, int>> taps;
    for (const OutputRef& o : outputs) {
        Instance& m = module(o.module);
        if (o.pin < 0 || o.pin >= static_cast<int>(m.pins().size()) || !m.pins()[static_cast<size_t>(o.pin)].isAudio())
            throw Error("module '" + o.module + "' has no audio pin " + std::to_string(o.pin));
        taps.emplace_back(&m, o.pin);
    }
    return taps;
}

std::vector<std::string> Patch::channelNames(const std::vector<OutputRef>& outputs) {
    std::vector<std::string> names;
    for (const auto& [m, pin] : taps(outputs)) names.push_back(m->name() + ":" + m->pins()[static_cast<size_t>(pin)].name);
    return names;
}

RenderResult Patch::render(int64_t samples, const std::vector<OutputRef>& outputs) {
    if (samples < 0) throw Error("negative length");
    open();
    RenderResult result;
    const auto tapped = taps(outputs);
    result.channelNames = channelNames(outputs);
    result.channels.resize(tapped.size());
    for (auto& c : result.channels) c.reserve(static_cast<size_t>(samples));
    // A position rather than an iterator, because the list may reallocate as the modules log.
    // Events from before this render stay in the list but out of the result.
    const size_t firstEvent = events_.size();
    int64_t done = 0;
    while (done < samples) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(blockSize_, samples - done));
        renderBlock(count);
        // Copied before the next block is rendered, as the buffers belong to the modules.
        for (size_t k = 0; k < tapped.size(); ++k) {
            const float* b = tapped[k].first->buffer(tapped[k].second);
            result.channels[k].insert(result.channels[k].end(), b, b + count);
        }
        done += count;
    }
    result.events.assign(events_.begin() + static_cast<std::ptrdiff_t>(firstEvent), events_.end());
    return result;
}

void Patch::stream(int64_t samples, const std::vector<OutputRef>& outputs, RenderSink& sink) {
    if (samples < 0) throw Error("negative length");
    open();
    const auto tapped = taps(outputs);
    std::vector<const float*> channels(tapped.size());
    // Events from before this render are not this render's.
    events_.clear();
    int64_t done = 0;
    while (done < samples) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(blockSize_, samples - done));
        renderBlock(count);
        // Fetched anew for each block; the sink gets the modules' own buffers, not copies.
        for (size_t k = 0; k < tapped.size(); ++k) channels[k] = tapped[k].first->buffer(tapped[k].second);
        sink.samples(channels, count);
        if (!events_.empty()) {
            // Passed by reference, so the list is emptied only once the sink has returned. A block
            // that logged nothing makes no call.
            sink.events(events_);
            events_.clear();
        }
        done += count;
    }
}

std::vector<OutputRef> Patch::allOutputs() const {
    std::vector<OutputRef> out;
    for (auto& m : modules_)
        for (int pin : m->outputPins()) out.push_back({m->name(), pin});
    return out;
}

}  // namespace host
