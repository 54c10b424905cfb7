/*
 * Writes rendered audio either as raw floats through an OutputFile or as WAV through libsndfile.
 * The constructor picks one by extension and sets raw_ or staged_ accordingly; the other methods
 * branch on raw_. Blocks go through write(), which interleaves them and tracks the peak, then
 * finish() closes the file and reports late errors, and commit() comes last.
 */
#include "host/offline/audio_io.h"

#include <cmath>

#include "host/error.h"
#include "host/file_extension.h"

#ifdef ZR_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace offline {

namespace {

// The most an RF64 header with its ds64 chunk, the format chunk and the PEAK chunk of a
// float file take, whatever the channel count: ample.
constexpr uint64_t kWavHeaderBytes = 4096;

}  // namespace

void checkAudioPath(const std::string& path) {
    if (path.empty()) throw host::Error("the output file's name is empty");
    const std::string ext = host::extensionOf(path);
    if (ext == ".f32") return;
#ifdef ZR_HAVE_SNDFILE
    if (ext == ".wav") return;
#else
    if (ext == ".wav")
        throw host::Error("this build of modhost writes no .wav files (no libsndfile); use .f32");
#endif
    throw host::Error("output '" + path + "' must end in .wav or .f32");
}

uint64_t AudioWriter::bytesFor(const std::string& path, int channels, int64_t frames) {
    // Widened before multiplying, so a long render does not overflow 32 bits: 48000 frames of 2
    // channels are 384000 bytes, or 388096 as a WAV.
    const uint64_t data = static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels) * sizeof(float);
    return host::extensionOf(path) == ".wav" ? data + kWavHeaderBytes : data;
}

// 4294967295 bytes still count as plain, one more as RF64. The header allowance is part of the
// figure, so the switch comes slightly early.
bool AudioWriter::needsRf64(uint64_t bytes) { return bytes > 0xFFFFFFFFull; }

AudioWriter::AudioWriter(const std::string& path, int channels, int sampleRate, int64_t frames) : channels_(channels) {
    checkAudioPath(path);
    if (host::extensionOf(path) != ".wav") {
        raw_ = std::make_unique<OutputFile>(path);
        return;
    }
    staged_ = std::make_unique<StagedPath>(path);
#ifdef ZR_HAVE_SNDFILE
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels > 0 ? channels : 1;  // a patch without outputs: an empty file
    rf64_ = needsRf64(bytesFor(path, info.channels, frames));
    info.format = (rf64_ ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(staged_->writing().c_str(), SFM_WRITE, &info);
    // A failed open returns no handle, so the reason is asked for with a null one.
    if (f == nullptr) OutputFile::fail(*staged_, sf_strerror(nullptr));
    // Should the file end shorter than planned, a plain WAV after all.
    if (rf64_) sf_command(f, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    sound_ = f;
#else
    (void)sampleRate;
    (void)frames;
#endif
}

// The body runs before the members are destroyed, so libsndfile has let go of the file before
// staged_ goes.
AudioWriter::~AudioWriter() { closeSound(); }

const std::string& AudioWriter::path() const { return raw_ ? raw_->path() : staged_->path(); }
const StagedPath& AudioWriter::staged() const { return raw_ ? raw_->staged() : *staged_; }

void AudioWriter::closeSound() {
#ifdef ZR_HAVE_SNDFILE
    if (sound_ != nullptr) sf_close(static_cast<SNDFILE*>(sound_));
#endif
    sound_ = nullptr;
}

void AudioWriter::fail(const std::string& why) {
    closeSound();
    OutputFile::fail(*staged_, why);
}

void AudioWriter::write(const std::vector<const float*>& channels, int32_t count) {
    if (channels_ == 0 || count <= 0) return;
    const auto frames = static_cast<size_t>(count);
    const auto width = static_cast<size_t>(channels_);
    interleaved_.resize(frames * width);  // grows to one block once, then stays
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < width; ++c) {
            const float v = channels[c][i];
            // In stereo, frame 3 of the second channel lands at 3 * 2 + 1 = 7.
            interleaved_[i * width + c] = v;
            // A NaN or infinity is still written to the file but kept out of the peak, which stays
            // a finite number.
            if (std::isfinite(v)) peak_ = std::fmax(peak_, std::fabs(v));
            else nonFinite_ = true;
        }
    frames_ += count;
    if (raw_) {
        // The host is little-endian (x86); the floats go out as they are.
        raw_->write(interleaved_.data(), interleaved_.size() * sizeof(float));
        return;
    }
#ifdef ZR_HAVE_SNDFILE
    auto* f = static_cast<SNDFILE*>(sound_);
    if (sf_writef_float(f, interleaved_.data(), static_cast<sf_count_t>(frames)) != static_cast<sf_count_t>(frames))
        fail(sf_strerror(f));
#endif
}

void AudioWriter::finish() {
    if (raw_) {
        raw_->finish();
        return;
    }
#ifdef ZR_HAVE_SNDFILE
    if (sound_ != nullptr) {
        auto* f = static_cast<SNDFILE*>(sound_);
        // The sync returns nothing, so its error is asked for, and the text is copied while the
        // handle still exists.
        sf_write_sync(f);
        const int error = sf_error(f);
        const std::string why = error != 0 ? sf_strerror(f) : "";
        // Cleared before the close, so that the destructor does not close the handle again when
        // the failure throws.
        sound_ = nullptr;
        if (sf_close(f) != 0 || error != 0) OutputFile::fail(*staged_, why.empty() ? "write failed" : why);
    }
#endif
    OutputFile::requirePresent(*staged_);
}

// Completes nothing itself, so finish() has to come first.
void AudioWriter::commit() {
    if (raw_) raw_->commit();
    else staged_->commit();
}

void AudioWriter::discard() {
    if (raw_) {
        raw_->discard();
        return;
    }
    closeSound();
    staged_->discard();
}

}  // namespace offline
