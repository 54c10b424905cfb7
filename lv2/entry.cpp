// The bridge's one export: a descriptor per plug-in of the bundle, whose calls go to
// Plugin. Nothing thrown crosses into the host.
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>

#include "lv2/description.h"
#include "lv2/plugin.h"
#include "lv2/plugin_list.h"

namespace bridge {
namespace {

// Each descriptor in table holds the c_str() pointer of a string in uris, so those strings must
// stay unmoved for as long as a host uses the table.
struct Descriptors {
    std::vector<std::string> uris;
    std::vector<LV2_Descriptor> table;
};

Plugin* of(LV2_Handle h) { return static_cast<Plugin*>(h); }

// Maps a descriptor back to its plug-in by rebuilding each entry's URI and comparing the text; no
// match gives the empty string, which instantiate() turns into a null handle.
const std::string& deliverableOf(const LV2_Descriptor* d) {
    static const std::string none;
    for (const PluginEntry& e : pluginList())
        if (pluginUri(e.deliverable) == d->URI) return e.deliverable;
    return none;
}

LV2_Handle instantiate(const LV2_Descriptor* d, double rate, const char* bundlePath,
                       const LV2_Feature* const* features) {
    try {
        const std::string& name = deliverableOf(d);
        return name.empty() ? nullptr : Plugin::create(name.c_str(), rate, bundlePath, features);
    } catch (...) {
        return nullptr;
    }
}

void connectPort(LV2_Handle h, uint32_t port, void* data) { of(h)->connect(port, data); }

void activate(LV2_Handle h) { of(h)->activate(); }

void run(LV2_Handle h, uint32_t frames) {
    try {
        of(h)->run(frames);
    } catch (...) {
        // Nothing the bridge does in run() throws; should it, the block stays as it was.
    }
}

void deactivate(LV2_Handle h) { of(h)->deactivate(); }

void cleanup(LV2_Handle h) {
    try {
        delete of(h);
    } catch (...) {
    }
}

LV2_Worker_Status work(LV2_Handle h, LV2_Worker_Respond_Function, LV2_Worker_Respond_Handle, uint32_t size,
                       const void* data) {
    return of(h)->work(size, data);
}

// work() drops the host's respond function, so Plugin::work is given no way to send a response and
// there is nothing to apply here.
LV2_Worker_Status workResponse(LV2_Handle, uint32_t, const void*) { return LV2_WORKER_SUCCESS; }

const void* extensionData(const char* uri) {
    // The null third member is end_run, which LV2 lets a plug-in omit. The interface is returned
    // whether or not a plug-in's layout needs the worker.
    static const LV2_Worker_Interface worker{work, workResponse, nullptr};
    if (uri != nullptr && std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
    return nullptr;
}

const Descriptors& descriptors() {
    static const Descriptors all = [] {
        Descriptors d;
        for (const PluginEntry& e : pluginList()) d.uris.push_back(pluginUri(e.deliverable));
        // A second loop, because push_back on uris may reallocate and move the strings, which
        // would leave pointers taken earlier dangling.
        for (const std::string& uri : d.uris)
            d.table.push_back(LV2_Descriptor{uri.c_str(), instantiate, connectPort, activate, run, deactivate,
                                             cleanup, extensionData});
        return d;
    }();
    return all;
}

}  // namespace
}  // namespace bridge

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    const auto& d = bridge::descriptors();
    // Null past the last index tells the host that the enumeration has ended.
    return index < d.table.size() ? &d.table[index] : nullptr;
}
