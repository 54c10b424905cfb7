#include "lv2/shared_host.h"

#include <filesystem>

#include "host/error.h"
#include "host/instance.h"

namespace bridge {

std::shared_ptr<SharedHost> SharedHost::acquire() {
    static std::mutex guard;
    static std::weak_ptr<SharedHost> current;
    std::lock_guard<std::mutex> hold(guard);
    std::shared_ptr<SharedHost> shared = current.lock();
    if (!shared) {
        shared = std::make_shared<SharedHost>();
        current = shared;
    }
    return shared;
}

const Deliverable& SharedHost::deliverable(const std::string& bundlePath, const std::string& name) {
    const std::string path = (std::filesystem::path(bundlePath) / (name + ".so")).string();
    auto it = deliverables_.find(path);
    if (it != deliverables_.end()) return it->second;
    Deliverable d;
    d.library = host::Library::load(path);
    {
        // The pin table of a module made for the purpose (its link pins left unwired, so that
        // reading pins builds no tables).
        host::Instance probe(host_, d.library, name, 48000.0f, 64, host::LinkMode::Unwired);
        if (!isPlugin(probe.pins())) throw host::Error("'" + path + "' has no audio output");
        d.layout = layoutOf(probe.pins());
    }
    return deliverables_.emplace(path, std::move(d)).first->second;
}

}  // namespace bridge
