/*
 * Drives the bridge through its C descriptor, with the rig's own vectors standing behind the
 * ports. A Plugin finds its descriptor and layout, builds options and features that point into its
 * own members, then instantiates. Tests call connectAll, then activate, then run; run passes on
 * only a frame count, so samples, controls and MIDI travel through the connected storage. The URID
 * map, the loaded library and the layouts are function statics, shared by every Plugin in the
 * process.
 */
#include "tests/lv2/lv2_rig.h"

#include <dlfcn.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "host/host.h"
#include "host/instance.h"
#include "lv2/description.h"
#include "tests/support/module_test.h"

namespace lv2test {

namespace {

// Ids start at 1, since LV2 keeps 0 for no URID. emplace leaves an existing entry alone: three new
// URIs get 1, 2 and 3, and asking for the second again gives 2. The handle is ignored, so the
// rig's own calls with null agree with the bridge's.
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri) {
    static std::mutex lock;
    static std::map<std::string, LV2_URID> ids;
    std::lock_guard<std::mutex> hold(lock);
    auto [it, fresh] = ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1));
    (void)fresh;
    return it->second;
}

using DescriptorFn = const LV2_Descriptor* (*)(uint32_t);

// Opened at the first call and never closed, so descriptors stay valid until the process ends. If
// loading throws, the static stays unset and the next call tries again.
DescriptorFn bridgeEntry() {
    static DescriptorFn entry = [] {
        const std::string path = bundlePath() + "/zr_lv2_bridge.so";
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) throw std::runtime_error(std::string("cannot load the bridge: ") + dlerror());
        auto fn = reinterpret_cast<DescriptorFn>(dlsym(handle, "lv2_descriptor"));
        if (fn == nullptr) throw std::runtime_error("the bridge exports no lv2_descriptor");
        return fn;
    }();
    return entry;
}

}  // namespace

std::string bundlePath() { return ZR_LV2_BUNDLE; }

std::string uriOf(const std::string& deliverable) { return bridge::pluginUri(deliverable); }

const LV2_Descriptor* descriptor(const std::string& uri) {
    DescriptorFn entry = bridgeEntry();
    for (uint32_t k = 0;; ++k) {
        const LV2_Descriptor* d = entry(k);
        if (d == nullptr) return nullptr;
        if (uri == d->URI) return d;
    }
}

const std::vector<std::string>& pluginNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        // Cutting this length off each URI leaves the deliverable only while pluginUri puts the
        // name last.
        const std::string prefix = uriOf("");
        DescriptorFn entry = bridgeEntry();
        for (uint32_t k = 0; const LV2_Descriptor* d = entry(k); ++k) out.push_back(std::string(d->URI).substr(prefix.size()));
        return out;
    }();
    return names;
}

// Cached by name; the instance serves only to give its pins and ends with the call. std::map
// doesn't move its entries, so the reference that Plugin keeps outlives later insertions.
const bridge::Layout& layoutOf(const std::string& deliverable) {
    static std::mutex lock;
    static std::map<std::string, bridge::Layout> layouts;
    std::lock_guard<std::mutex> hold(lock);
    auto it = layouts.find(deliverable);
    if (it != layouts.end()) return it->second;
    host::Host h;
    host::Instance m(h, zrtest::deliverable(deliverable), deliverable, 48000, 64, host::LinkMode::Unwired);
    return layouts.emplace(deliverable, bridge::layoutOf(m.pins())).first->second;
}

Plugin::Plugin(const std::string& deliverable, double rate, Setup setup)
    : deliverable_(deliverable), layout_(layoutOf(deliverable)), setup_(setup) {
    descriptor_ = descriptor(uriOf(deliverable));
    if (descriptor_ == nullptr) throw std::runtime_error("no descriptor for " + deliverable);
    controls_.assign(layout_.ports.size(), 0.0f);
    // schedule takes this capacity as the queue's limit.
    jobs_.reserve(16);
    jobSizes_.reserve(16);
    buffers_.resize(layout_.ports.size());
    for (const bridge::Port& p : layout_.ports) controls_[p.index] = static_cast<float>(p.defaultValue);

    map_.handle = nullptr;
    map_.map = mapUri;
    scheduler_.handle = this;
    scheduler_.schedule_work = schedule;
    // The options hold pointers to these members, so the values must last as long as the instance,
    // not just this constructor.
    nominal_ = setup.nominalBlock;
    max_ = setup.maxBlock;
    const LV2_URID atomInt = mapUri(nullptr, LV2_ATOM__Int);
    if (nominal_ > 0)
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__nominalBlockLength),
                            sizeof(int32_t), atomInt, &nominal_});
    if (max_ > 0)
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, mapUri(nullptr, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                            atomInt, &max_});
    // The zero key ends the list. It goes in before options_.data() is taken below, as a later
    // push_back could move the array.
    options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    featureStore_.push_back({LV2_URID__map, &map_});
    featureStore_.push_back({LV2_OPTIONS__options, options_.data()});
    if (setup.worker != Setup::Worker::None) featureStore_.push_back({LV2_WORKER__schedule, &scheduler_});
    // Pointers are taken only once featureStore_ is complete, because growing it could move its
    // elements.
    for (const LV2_Feature& f : featureStore_) features_.push_back(&f);
    if (setup.unfilledFeature) {
        unfilled_.URI = reinterpret_cast<const char*>(uintptr_t{0xff000000ff});
        unfilled_.data = reinterpret_cast<void*>(uintptr_t{0x10});
        features_.push_back(&unfilled_);
    }
    features_.push_back(nullptr);

    handle_ = descriptor_->instantiate(descriptor_, rate, (bundlePath() + "/").c_str(),
                                       setup.features ? features_.data() : nullptr);
}

Plugin::~Plugin() {
    if (handle_ == nullptr) return;
    // LV2 wants an active instance deactivated before cleanup, so a test may leave that to the
    // destructor.
    if (active_) descriptor_->deactivate(handle_);
    descriptor_->cleanup(handle_);
}

uint32_t Plugin::port(const std::string& symbol) const {
    for (const bridge::Port& p : layout_.ports)
        if (p.symbol == symbol) return p.index;
    throw std::runtime_error(deliverable_ + " has no port " + symbol);
}

void Plugin::connect(uint32_t port, void* data) { descriptor_->connect_port(handle_, port, data); }

void Plugin::connectAll() {
    for (const bridge::Port& p : layout_.ports) {
        if (p.type == bridge::PortType::Control || p.type == bridge::PortType::ControlOut) {
            connect(p.index, &controls_[p.index]);
        } else if (p.type == bridge::PortType::MidiIn) {
            if (sequence_.empty()) midi({});
            connect(p.index, sequence_.data());
        } else {
            // Grows but never shrinks, so samples already set are kept. Growing can move the
            // storage: after a test resizes a buffer through audio(), the port must be connected
            // again before run.
            buffers_[p.index].resize(std::max<size_t>(buffers_[p.index].size(), 8192), 0.0f);
            connect(p.index, buffers_[p.index].data());
        }
    }
}

float& Plugin::control(const std::string& symbol) { return controls_.at(port(symbol)); }

std::vector<float>& Plugin::audio(const std::string& symbol) { return buffers_.at(port(symbol)); }

void Plugin::midi(const std::vector<MidiMessage>& events, std::optional<uint32_t> claimedSize) {
    // Written in place, so that the port keeps its address: 16384 events of up to 8 bytes.
    sequence_.resize(16384 * 3 + 2, 0);
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(sequence_.data());
    // An atom's size leaves out its own 8-byte header: 49154 words make 393232 bytes, less 8 gives
    // 393224, exactly the 8-byte body and 16384 events of 24 bytes.
    const uint32_t capacity = static_cast<uint32_t>(sequence_.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
    seq->atom.type = mapUri(nullptr, LV2_ATOM__Sequence);
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
    seq->body.unit = 0;
    seq->body.pad = 0;
    const LV2_URID midiEvent = mapUri(nullptr, LV2_MIDI__MidiEvent);
    for (const MidiMessage& m : events) {
        const auto size = static_cast<uint32_t>(m.bytes.size());
        if (seq->atom.size + sizeof(LV2_Atom_Event) + lv2_atom_pad_size(size) > capacity)
            throw std::runtime_error("too many MIDI events for the rig");
        // The size so far is also the write offset. The first event lands at 8; a 3-byte message
        // takes 16 bytes of header and 8 of padded data, so the next lands at 32.
        auto* e = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<char*>(&seq->body) + seq->atom.size);
        e->time.frames = m.frame;
        e->body.type = midiEvent;
        e->body.size = size;
        std::memcpy(e + 1, m.bytes.data(), size);
        seq->atom.size += static_cast<uint32_t>(sizeof(LV2_Atom_Event) + lv2_atom_pad_size(size));
    }
    // A claim beyond what was written leads the reader into zeros or events left from an earlier
    // call, but never past sequence_.
    if (claimedSize) seq->atom.size = std::min(*claimedSize, capacity);
}

void Plugin::activate() {
    descriptor_->activate(handle_);
    active_ = true;
}

void Plugin::deactivate() {
    descriptor_->deactivate(handle_);
    active_ = false;
}

void Plugin::run(uint32_t frames) { descriptor_->run(handle_, frames); }

LV2_Worker_Status Plugin::schedule(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
    auto* self = static_cast<Plugin*>(h);
    const auto* bytes = static_cast<const char*>(data);
    if (self->setup_.worker == Setup::Worker::Deferred) {
        // Refusing oversized jobs and a full queue keeps the copies below within the reserved
        // room. The bytes are copied because the caller may reuse them once this returns.
        if (size > kJobBytes || self->jobs_.size() == self->jobs_.capacity()) return LV2_WORKER_ERR_NO_SPACE;
        self->jobs_.emplace_back();
        std::memcpy(self->jobs_.back().data(), bytes, size);
        self->jobSizes_.push_back(size);
        return LV2_WORKER_SUCCESS;
    }
    // An immediate job runs inside the plug-in's own schedule_work call, with no respond function
    // to answer through.
    const auto* worker = static_cast<const LV2_Worker_Interface*>(self->descriptor_->extension_data(LV2_WORKER__interface));
    return worker->work(self->handle_, nullptr, nullptr, size, data);
}

void Plugin::runJobs() {
    const auto* worker = static_cast<const LV2_Worker_Interface*>(descriptor_->extension_data(LV2_WORKER__interface));
    for (size_t k = 0; k < jobs_.size(); ++k) worker->work(handle_, nullptr, nullptr, jobSizes_[k], jobs_[k].data());
    // clear keeps the capacity, so later jobs find the same room.
    jobs_.clear();
    jobSizes_.clear();
}

// Returns a copy, which the next run leaves alone. frames must not exceed the buffer's length,
// 8192 unless a test made it longer; an unknown output throws.
std::vector<float> Plugin::output(uint32_t frames, size_t which) {
    const auto& [pin, port] = layout_.outputs.at(which);
    (void)pin;
    const std::vector<float>& b = buffers_[static_cast<size_t>(port)];
    return {b.begin(), b.begin() + frames};
}

}  // namespace lv2test
