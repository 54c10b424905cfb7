#include "host/offline/render.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "host/error.h"
#include "host/offline/audio_io.h"
#include "host/offline/disk_room.h"
#include "host/offline/output_file.h"
#include "host/offline/progress.h"
#include "host/patch_language/library_search.h"
#include "host/pin_text.h"
#include "host/stop_request.h"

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
            ++lines_;
        }
    }
    OutputFile& file() { return file_; }
    int64_t lines() const { return lines_; }

private:
    OutputFile file_;
    std::string line_;
    int64_t lines_ = 0;
};

// The render's two files, fed block by block, and the progress line. Every so often it makes
// sure both files are still there: a folder removed during the render leaves the open files
// writable but gone. After each block it looks whether a signal asked it to stop.
class FileSink : public host::RenderSink {
public:
    FileSink(std::unique_ptr<AudioWriter> audio, std::unique_ptr<EventWriter> events, int64_t total)
        : audio_(std::move(audio)), events_(std::move(events)), total_(total) {}
    void samples(const std::vector<const float*>& channels, int32_t count) override {
        host::throwIfStopRequested();
        if (audio_) audio_->write(channels, count);
        done_ += count;
        progress_.show(static_cast<double>(done_) / static_cast<double>(total_));
        sinceCheck_ += count;
        if (sinceCheck_ >= kCheckEvery) {
            sinceCheck_ = 0;
            if (audio_) OutputFile::requirePresent(audio_->staged());
            if (events_) OutputFile::requirePresent(events_->file().staged());
        }
    }
    void events(const std::vector<host::LogEvent>& events) override {
        if (events_) events_->write(events);
    }
    // Both files complete first, then named: a failure on the way removes both.
    void finish(RenderSummary& summary) {
        host::throwIfStopRequested();
        if (audio_) audio_->finish();
        if (events_) events_->file().finish();
        if (audio_) audio_->commit();
        if (events_) {
            try {
                events_->file().commit();
            } catch (const host::Error&) {
                if (audio_) audio_->discard();
                throw;
            }
        }
        if (audio_) {
            summary.audio = audio_->path();
            summary.samples = audio_->frames();
            summary.peak = audio_->peak();
            summary.nonFinite = audio_->nonFinite();
        }
        if (events_) {
            summary.events = events_->file().path();
            summary.eventLines = events_->lines();
        }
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

std::string figures(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

}  // namespace

RenderSummary renderPatch(const patchlang::PatchDescription& description, const patchlang::RenderOptions& options) {
    if (!options.out.empty()) checkAudioPath(options.out);
    patchlang::BuiltPatch built =
        patchlang::buildPatch(description, options, patchlang::librariesOnDisk(description, options));
    RenderSummary summary;
    summary.channels = static_cast<int>(built.outputs.size());
    summary.rate = built.patch->sampleRate();
    if (!options.out.empty()) {
        summary.bytes = AudioWriter::bytesFor(options.out, summary.channels, built.samples);
        requireRoom(options.out, summary.bytes);
    }
    // The files open once every input is known good, so that bad input leaves none behind.
    std::unique_ptr<AudioWriter> audio;
    std::unique_ptr<EventWriter> events;
    if (!options.out.empty())
        audio = std::make_unique<AudioWriter>(options.out, summary.channels, static_cast<int>(summary.rate), built.samples);
    if (!options.events.empty()) events = std::make_unique<EventWriter>(options.events);
    FileSink sink(std::move(audio), std::move(events), built.samples);
    built.patch->stream(built.samples, built.outputs, sink);
    sink.finish(summary);
    std::error_code ec;
    const uintmax_t written = std::filesystem::file_size(options.out, ec);  // a device has none
    if (!options.out.empty() && !ec) summary.bytes = written;
    return summary;
}

std::string summaryLine(const RenderSummary& s) {
    std::string line;
    if (!s.audio.empty()) {
        line = "wrote " + s.audio + ": " + std::to_string(s.channels) + (s.channels == 1 ? " channel" : " channels") +
               " at " + host::numberText(s.rate) + " Hz, " + host::numberText(static_cast<double>(s.samples) / s.rate) +
               " s (" + std::to_string(s.samples) + " samples), " + sizeText(s.bytes) + ", ";
        if (s.nonFinite) line += "with samples that are NaN or infinite";
        else if (s.peak == 0.0f) line += "silent";
        else line += "peak " + figures(s.peak) + " (" + figures(20.0 * std::log10(s.peak)) + " dBFS)";
    }
    if (!s.events.empty()) {
        line += line.empty() ? "wrote " : "; ";
        line += s.events + ": " + std::to_string(s.eventLines) + (s.eventLines == 1 ? " event" : " events");
    }
    return line;
}

}  // namespace offline
