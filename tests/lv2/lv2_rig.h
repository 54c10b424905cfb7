// A small LV2 host for the tests: the bundle's bridge loaded as hosts load it (dlopen of the
// binary, lv2_descriptor), the features a host may pass (URID map, buf-size options, a
// worker that runs jobs at once or when the test says), ports found by symbol.
#ifndef TESTS_LV2_LV2_RIG_H
#define TESTS_LV2_LV2_RIG_H

#include <cstdint>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include "lv2/port_layout.h"

namespace lv2test {

std::string bundlePath();
std::string uriOf(const std::string& deliverable);
// The bridge's descriptor for a plug-in URI (null if it has none).
const LV2_Descriptor* descriptor(const std::string& uri);
// The deliverables the bridge offers as plug-ins, in its order.
const std::vector<std::string>& pluginNames();
// The port layout, as the bridge computes it from the module's pin table.
const bridge::Layout& layoutOf(const std::string& deliverable);

struct Setup {
    int32_t nominalBlock = 0;  // 0: not passed
    int32_t maxBlock = 0;      // 0: not passed
    enum class Worker { None, Immediate, Deferred } worker = Worker::None;
    bool features = true;      // false: a null feature list, as lv2apply passes
    // A feature the host never filled in, its URI pointing nowhere (as lv2file 0.95 passes
    // a plug-in with a worker interface).
    bool unfilledFeature = false;
};

// A MIDI message at a frame of the next run (any bytes: the tests send bad ones too).
struct MidiMessage {
    int64_t frame;
    std::vector<uint8_t> bytes;
};

class Plugin {
public:
    Plugin(const std::string& deliverable, double rate, Setup setup = {});
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    bool made() const { return handle_ != nullptr; }
    const bridge::Layout& layout() const { return layout_; }
    uint32_t port(const std::string& symbol) const;  // throws on an unknown symbol

    // Connects every port to its own storage (controls at their defaults, audio inputs
    // silent), as hosts do.
    void connectAll();
    void connect(uint32_t port, void* data);
    float& control(const std::string& symbol);
    // The storage of an audio port, at least `frames` long.
    std::vector<float>& audio(const std::string& symbol);
    // The MIDI input's events for the next runs (until the next call), as a host's sequence.
    // Room for 16384 short messages. `claimedSize`, if given, replaces the size the sequence
    // states (held to the buffer), as a faulty host may state it.
    void midi(const std::vector<MidiMessage>& events, std::optional<uint32_t> claimedSize = std::nullopt);

    void activate();
    void deactivate();
    void run(uint32_t frames);
    // Deferred worker: the jobs waiting, and carrying them out.
    size_t jobsWaiting() const { return jobs_.size(); }
    void runJobs();

    // The first output's samples of the last run.
    std::vector<float> output(uint32_t frames, size_t which = 0);

private:
    static LV2_Worker_Status schedule(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data);

    std::string deliverable_;
    const bridge::Layout& layout_;
    const LV2_Descriptor* descriptor_ = nullptr;
    LV2_Handle handle_ = nullptr;
    Setup setup_;
    bool active_ = false;
    std::vector<float> controls_;
    std::vector<std::vector<float>> buffers_;
    std::vector<uint64_t> sequence_;  // 8-byte aligned, as atoms are
    // Room for the jobs made ready beforehand: scheduling, called from run(), allocates
    // nothing, as a host's worker ring does not.
    static constexpr size_t kJobBytes = 64;
    std::vector<std::array<char, kJobBytes>> jobs_;
    std::vector<uint32_t> jobSizes_;
    // The features' storage.
    LV2_URID_Map map_{};
    LV2_Worker_Schedule scheduler_{};
    std::vector<LV2_Options_Option> options_;
    int32_t nominal_ = 0, max_ = 0;
    std::vector<LV2_Feature> featureStore_;
    LV2_Feature unfilled_{};
    std::vector<const LV2_Feature*> features_;
};

}  // namespace lv2test

#endif
