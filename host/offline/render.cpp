#include "host/offline/render.h"

#include "host/error.h"
#include "host/offline/audio_io.h"
#include "host/offline/output_file.h"
#include "host/offline/progress.h"
#include "host/patch_language/library_search.h"

namespace offline {

namespace {

// The event log as JSON Lines, one line per event as it happens.
class EventWriter {
public:
    explicit EventWriter(const std::string& path) : file_(path) {}
    void write(const std::vector<host::LogEvent>& events) {
        for (const host::LogEvent& e : events) {
            line_ = host::toJsonLine(e);
            line_ += '\n';  // "\n" on every platform
            file_.write(line_.data(), line_.size());
        }
    }
    void finish() { file_.finish(); }
    const std::string& path() const { return file_.path(); }

private:
    OutputFile file_;
    std::string line_;
};

// The render's two files, fed block by block, and the progress line. Every so often it makes
// sure both files are still there: a folder removed during the render leaves the open files
// writable but gone.
class FileSink : public host::RenderSink {
public:
    FileSink(std::unique_ptr<AudioWriter> audio, std::unique_ptr<EventWriter> events, int64_t total)
        : audio_(std::move(audio)), events_(std::move(events)), total_(total) {}
    void samples(const std::vector<const float*>& channels, int32_t count) override {
        if (audio_) audio_->write(channels, count);
        done_ += count;
        progress_.show(static_cast<double>(done_) / static_cast<double>(total_));
        sinceCheck_ += count;
        if (sinceCheck_ >= kCheckEvery) {
            sinceCheck_ = 0;
            if (audio_) OutputFile::requirePresent(audio_->path());
            if (events_) OutputFile::requirePresent(events_->path());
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
    std::unique_ptr<AudioWriter> audio_;
    std::unique_ptr<EventWriter> events_;
    int64_t total_;
    int64_t done_ = 0;
    int64_t sinceCheck_ = 0;
    Progress progress_;
};

}  // namespace

void renderPatch(const patchlang::PatchDescription& description, const patchlang::RenderOptions& options) {
    if (!options.out.empty()) checkAudioPath(options.out);
    patchlang::BuiltPatch built =
        patchlang::buildPatch(description, options, patchlang::librariesOnDisk(description, options));
    // The files open once every input is known good, so that bad input leaves none behind.
    std::unique_ptr<AudioWriter> audio;
    std::unique_ptr<EventWriter> events;
    if (!options.out.empty())
        audio = std::make_unique<AudioWriter>(options.out, static_cast<int>(built.outputs.size()),
                                              static_cast<int>(built.patch->sampleRate()));
    if (!options.events.empty()) events = std::make_unique<EventWriter>(options.events);
    FileSink sink(std::move(audio), std::move(events), built.samples);
    built.patch->stream(built.samples, built.outputs, sink);
    sink.finish();
}

}  // namespace offline
