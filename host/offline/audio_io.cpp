/*
 * Writes rendered blocks to an audio file, as raw interleaved floats for .f32 or as a float WAV
 * through libsndfile. The path's extension picks the route at construction, which sets either raw_
 * or sound_, and the later methods branch on that. Callers construct, write block by block, then
 * call finish; a writer destroyed before that has its file removed.
 */
#include "host/offline/audio_io.h"

#include <filesystem>

#include "host/error.h"
#include "host/file_extension.h"

#ifdef ZR_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace offline {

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

AudioWriter::AudioWriter(const std::string& path, int channels, int sampleRate) : path_(path), channels_(channels) {
    checkAudioPath(path);
    if (host::extensionOf(path) != ".wav") {
        raw_ = std::make_unique<OutputFile>(path);
        return;
    }
#ifdef ZR_HAVE_SNDFILE
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels > 0 ? channels : 1;  // a patch without outputs: an empty file
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) OutputFile::fail(path, sf_strerror(nullptr));
    sound_ = f;
#else
    (void)sampleRate;
#endif
}

AudioWriter::~AudioWriter() {
    if (finished_ || raw_) return;  // a raw file removes itself
    closeSound();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

void AudioWriter::closeSound() {
#ifdef ZR_HAVE_SNDFILE
    if (sound_ != nullptr) sf_close(static_cast<SNDFILE*>(sound_));
#endif
    sound_ = nullptr;
}

void AudioWriter::fail(const std::string& why) {
    closeSound();
    finished_ = true;  // nothing left for the destructor to do
    OutputFile::fail(path_, why);
}

void AudioWriter::write(const std::vector<const float*>& channels, int32_t count) {
    // channels_ keeps the caller's 0 even where the WAV header was given one channel, so such a
    // file receives no samples.
    if (channels_ == 0 || count <= 0) return;
    const auto frames = static_cast<size_t>(count);
    const auto width = static_cast<size_t>(channels_);
    interleaved_.resize(frames * width);  // grows to one block once, then stays
    // One sample per channel, frame by frame: with 2 channels, channel 1 of frame 3 lands at index
    // 7. The caller must pass at least channels_ pointers, each to count samples.
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < width; ++c) interleaved_[i * width + c] = channels[c][i];
    if (raw_) {
        // The host is little-endian (x86); the floats go out as they are.
        raw_->write(interleaved_.data(), interleaved_.size() * sizeof(float));
        return;
    }
#ifdef ZR_HAVE_SNDFILE
    auto* f = static_cast<SNDFILE*>(sound_);
    // The count is in frames, not floats. On a short write the error text becomes a string before
    // fail closes the handle it came from.
    if (sf_writef_float(f, interleaved_.data(), static_cast<sf_count_t>(frames)) != static_cast<sf_count_t>(frames))
        fail(sf_strerror(f));
#endif
}

void AudioWriter::finish() {
    if (finished_) return;
    if (raw_) {
        raw_->finish();
        finished_ = true;
        return;
    }
#ifdef ZR_HAVE_SNDFILE
    if (sound_ != nullptr) {
        auto* f = static_cast<SNDFILE*>(sound_);
        // Flushing first brings out write errors while the handle can still be asked about them.
        // The text is copied and sound_ cleared before sf_close, because the handle is gone
        // afterwards and fail would otherwise close it twice.
        sf_write_sync(f);
        const int error = sf_error(f);
        const std::string why = error != 0 ? sf_strerror(f) : "";
        sound_ = nullptr;
        if (sf_close(f) != 0 || error != 0) fail(why.empty() ? "write failed" : why);
    }
#endif
    finished_ = true;
    OutputFile::requirePresent(path_);
}

}  // namespace offline
