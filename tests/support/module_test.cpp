/*
 * Loads module libraries from the build and drives one module in a patch of its own. The setters
 * turn a pin name and a value, function, buffer or plan into an input plan on the module; the
 * render methods run the patch, and the event methods pick entries of one kind out of its log.
 * Loaded libraries stay in a map until the program ends, so later rigs for the same name share
 * them.
 */
#include "tests/support/module_test.h"

#include <map>

namespace zrtest {

std::shared_ptr<host::Library> deliverable(const std::string& name) {
    static std::map<std::string, std::shared_ptr<host::Library>> loaded;
    auto it = loaded.find(name);
    if (it != loaded.end()) return it->second;
    auto lib = host::Library::load(std::string(ZR_LIB_DIR) + "/" + name + ".so");
    loaded[name] = lib;
    return lib;
}

// Members initialise in the order the class declares them, which must stay host, patch, module:
// the patch is built on the host, and the module reference comes from the patch.
Rig::Rig(const std::string& deliverableName, float sampleRate, int32_t blockSize,
         host::LinkMode links)
    : patch(host, sampleRate, blockSize),
      module(patch.add(deliverableName, deliverable(deliverableName), links)) {}

void Rig::panel(const std::string& pinName, double panelValue) {
    // Panel 3.3 becomes sample value 0.33; the division is done in double and rounded to float
    // once.
    module.setInput(pin(pinName), host::constantPlan(static_cast<float>(panelValue / 10.0)));
}
void Rig::value(const std::string& pinName, float sampleValue) {
    module.setInput(pin(pinName), host::constantPlan(sampleValue));
}
void Rig::list(const std::string& pinName, int listValue) {
    module.setInput(pin(pinName), host::constantPlan(static_cast<float>(listValue)));
}
void Rig::stream(const std::string& pinName, std::function<float(int64_t)> f) {
    module.setInput(pin(pinName), host::streamPlan(std::move(f)));
}
void Rig::samples(const std::string& pinName, std::vector<float> v) {
    module.setInput(pin(pinName), {host::Segment{0, host::Signal::samples(std::move(v))}});
}
void Rig::plan(const std::string& pinName, host::InputPlan p) {
    module.setInput(pin(pinName), std::move(p));
}

std::vector<float> Rig::render(int64_t n, const std::string& output) {
    int out = output.empty() ? module.outputPins().at(0) : pin(output);
    return patch.render(n, {{module.name(), out}}).channels.at(0);
}

std::vector<std::vector<float>> Rig::renderAll(int64_t n) {
    return patch.render(n, patch.allOutputs()).channels;
}

std::vector<host::LogEvent> Rig::statusEvents() {
    std::vector<host::LogEvent> out;
    // Filters by kind alone, so reports from any further module added to the patch would be
    // included.
    for (auto& e : patch.events())
        if (e.kind == host::LogEvent::Kind::Status) out.push_back(e);
    return out;
}

std::vector<int64_t> Rig::sleepClocks() {
    std::vector<int64_t> out;
    for (auto& e : patch.events())
        if (e.kind == host::LogEvent::Kind::Sleep) out.push_back(e.t);
    return out;
}

}  // namespace zrtest
