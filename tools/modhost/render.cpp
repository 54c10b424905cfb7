#include "tools/modhost/render.h"

#include <filesystem>
#include <fstream>

#include "host/error.h"
#include "tools/modhost/audio_io.h"
#include "tools/modhost/library_search.h"
#include "tools/modhost/pin_value.h"

namespace modhost {

namespace {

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

void renderPatch(const PatchDescription& description, const RenderOptions& options) {
    if (!options.out.empty()) checkAudioPath(options.out);
    BuiltPatch built = buildPatch(description, options, librariesOnDisk(description, options));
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
