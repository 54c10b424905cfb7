#include "tools/modhost/render.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "host/error.h"
#include "tools/modhost/audio_io.h"
#include "tools/modhost/pin_value.h"

namespace modhost {

namespace {

std::shared_ptr<host::Library> loadLibrary(const std::string& nameOrPath, const std::string& baseDir,
                                           const std::string& searchPath) {
    std::string found = host::findLibrary(nameOrPath, searchPath);
    if (found.empty() && !baseDir.empty()) {
        auto candidate = std::filesystem::path(baseDir) / nameOrPath;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) found = candidate.string();
    }
    if (found.empty())
        throw host::Error("unknown library '" + nameOrPath + "' (not a file, nor a deliverable in " +
                          searchPath + ")");
    return host::Library::load(found);
}

// The event log as JSON Lines, one line per event as it happens; on a failure the file is
// removed and host::Error names it.
class EventWriter {
public:
    explicit EventWriter(const std::string& path) : path_(path), out_(path, std::ios::binary) {
        if (!out_) throw host::Error("cannot write '" + path + "'");
    }
    ~EventWriter() {
        if (finished_) return;
        out_.close();
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    void write(const std::vector<host::LogEvent>& events) {
        for (const host::LogEvent& e : events) out_ << host::toJsonLine(e) << '\n';  // "\n" on every platform
        if (!out_) fail();
    }
    void finish() {
        out_.close();
        std::error_code ec;
        if (!out_ || !std::filesystem::exists(path_, ec)) fail();
        finished_ = true;
    }
    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail() {
        out_.close();
        std::error_code ec;
        std::filesystem::remove(path_, ec);
        finished_ = true;
        throw host::Error("cannot write '" + path_ + "'");
    }
    std::string path_;
    std::ofstream out_;
    bool finished_ = false;
};

// The render's two files, fed block by block. Every so often it makes sure both files are
// still there: a folder removed during the render leaves the open files writable but gone.
class FileSink : public host::RenderSink {
public:
    FileSink(std::unique_ptr<AudioWriter> audio, std::unique_ptr<EventWriter> events)
        : audio_(std::move(audio)), events_(std::move(events)) {}
    void samples(const std::vector<const float*>& channels, int32_t count) override {
        if (audio_) audio_->write(channels, count);
        sinceCheck_ += count;
        if (sinceCheck_ >= kCheckEvery) {
            sinceCheck_ = 0;
            checkPresent();
        }
    }
    void events(const std::vector<host::LogEvent>& events) override {
        if (events_) events_->write(events);
    }
    void finish() {
        if (audio_) audio_->finish();
        if (events_) events_->finish();
    }

private:
    static constexpr int64_t kCheckEvery = 1 << 16;  // samples: about a second and a half at 48 kHz
    void checkPresent() {
        std::error_code ec;
        for (const std::string* path : {audio_ ? &audio_->path() : nullptr, events_ ? &events_->path() : nullptr})
            if (path != nullptr && !std::filesystem::exists(*path, ec))
                throw host::Error("cannot write '" + *path + "': the file is gone (its folder was removed?)");
    }
    std::unique_ptr<AudioWriter> audio_;
    std::unique_ptr<EventWriter> events_;
    int64_t sinceCheck_ = 0;
};

}  // namespace

BuiltPatch buildPatch(const PatchDescription& description, const RenderOptions& options) {
    const float rate = options.rate.value_or(description.rate.value_or(48000.0f));
    const int32_t block = options.block.value_or(description.block.value_or(64));

    int64_t samples = 0;
    if (options.samples) samples = *options.samples;
    else if (options.seconds) samples = secondsToClock(*options.seconds, rate);
    else if (description.samples) samples = *description.samples;
    else if (description.seconds) samples = secondsToClock(*description.seconds, rate);
    else samples = secondsToClock("1", rate);
    if (samples < 0) throw host::Error("negative length " + std::to_string(samples));

    BuiltPatch built;
    built.samples = samples;
    built.host = std::make_unique<host::Host>();
    built.patch = std::make_unique<host::Patch>(*built.host, rate, block);
    host::Patch& patch = *built.patch;
    RenderClock clock{rate, samples, description.baseDir};
    std::map<std::string, std::shared_ptr<host::Library>> libraries;
    for (const ModuleDescription& m : description.modules) {
        auto& lib = libraries[m.library];
        if (!lib) lib = loadLibrary(m.library, description.baseDir, options.librarySearchPath);
        // A link pin given "none" is left unwired; every other link pin carries the host's
        // table provider.
        bool unlinked = false;
        for (const auto& pinValue : m.pins) unlinked = unlinked || pinValue.second == "none";
        patch.add(m.name, lib, unlinked ? host::LinkMode::Unwired : host::LinkMode::TableProvider);
    }
    for (const auto& [from, to] : description.wires) patch.wire(from, to);
    for (const ModuleDescription& m : description.modules) {
        host::Instance& instance = patch.module(m.name);
        for (const auto& [pinName, value] : m.pins) {
            const int pin = instance.pinIndex(pinName);
            if (instance.pins()[static_cast<size_t>(pin)].isLink()) {
                if (value != "none") throw host::Error("link pin '" + pinName + "' takes only the value 'none' (unwired)");
                continue;
            }
            instance.setInput(pin, parsePinValue(instance.pins()[static_cast<size_t>(pin)], value, clock));
        }
        for (const std::string& t : m.resume) instance.scheduleResume(secondsToClock(t, rate), 0);
    }
    patch.setNoSleep(options.noSleep || description.noSleep);

    if (description.outputs.empty()) {
        built.outputs = patch.allOutputs();
    } else {
        for (const std::string& o : description.outputs) {
            const size_t colon = o.find(':');
            if (colon == std::string::npos) throw host::Error("output '" + o + "' is not 'module:Pin'");
            host::Instance& m = patch.module(o.substr(0, colon));
            built.outputs.push_back({m.name(), m.pinIndex(o.substr(colon + 1))});
        }
    }
    patch.channelNames(built.outputs);  // refuses a pin that is no audio pin, before any file
    return built;
}

void renderPatch(const PatchDescription& description, const RenderOptions& options) {
    if (!options.out.empty()) checkAudioPath(options.out);
    BuiltPatch built = buildPatch(description, options);
    // The files open once every input is known good, so that bad input leaves none behind.
    std::unique_ptr<AudioWriter> audio;
    std::unique_ptr<EventWriter> events;
    if (!options.out.empty())
        audio = std::make_unique<AudioWriter>(options.out, static_cast<int>(built.outputs.size()),
                                              built.patch->sampleRate());
    if (!options.events.empty()) events = std::make_unique<EventWriter>(options.events);
    FileSink sink(std::move(audio), std::move(events));
    built.patch->stream(built.samples, built.outputs, sink);
    sink.finish();
}

}  // namespace modhost
