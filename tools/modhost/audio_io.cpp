/*
 * Streams blocks of separate channels into one interleaved float file, raw for .f32 or through
 * libsndfile for .wav. The constructor checks the extension and opens the file, write appends a
 * block at a time, and finish flushes, closes and confirms the result. A file counts as kept only
 * once finish has succeeded: a writer destroyed before that deletes it, and a failed write or
 * finish deletes it and throws. At most one of raw_ and sound_ is open, as wav_ decides.
 */
#include "tools/modhost/audio_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/error.h"

#ifdef ZR_HAVE_SNDFILE
#include <sndfile.h>
#endif

namespace modhost {

namespace {

std::string extensionOf(const std::string& path) {
    return std::filesystem::path(path).extension().string();
}

}  // namespace

void checkAudioPath(const std::string& path) {
    const std::string ext = extensionOf(path);
    if (ext == ".f32") return;
#ifdef ZR_HAVE_SNDFILE
    if (ext == ".wav") return;
#else
    if (ext == ".wav")
        throw host::Error("this build of modhost writes no .wav files (no libsndfile); use .f32");
#endif
    throw host::Error("output '" + path + "' must end in .wav or .f32");
}

AudioWriter::AudioWriter(const std::string& path, int channels, float sampleRate)
    : path_(path), channels_(channels), wav_(extensionOf(path) == ".wav") {
    // Refuses a bad extension before a file is created or an existing one is truncated.
    checkAudioPath(path);
    if (!wav_) {
        raw_ = std::fopen(path.c_str(), "wb");  // binary: no newline translation on Windows
        if (raw_ == nullptr) throw host::Error("cannot write '" + path + "': " + std::strerror(errno));
        return;
    }
#ifdef ZR_HAVE_SNDFILE
    SF_INFO info{};
    // Adding a half before the cast rounds to the nearest whole rate: 44099.7 becomes 44100 rather
    // than 44099.
    info.samplerate = static_cast<int>(sampleRate + 0.5f);
    info.channels = channels > 0 ? channels : 1;  // a patch without outputs: an empty file
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        // With no handle to ask, libsndfile gives the error of the failed open for a null one.
        const std::string why = sf_strerror(nullptr);
        std::error_code ec;
        // A destructor does not run for an object whose constructor throws, so the removal has to
        // happen here.
        std::filesystem::remove(path, ec);
        throw host::Error("cannot write '" + path + "': " + why);
    }
    sound_ = f;
#else
    (void)sampleRate;
#endif
}

AudioWriter::~AudioWriter() {
    if (finished_) return;
    close();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

// Clears both pointers, so calling it again does nothing. It ignores close errors, which finish
// checks for itself.
void AudioWriter::close() {
    if (raw_ != nullptr) std::fclose(raw_);
    raw_ = nullptr;
#ifdef ZR_HAVE_SNDFILE
    if (sound_ != nullptr) sf_close(static_cast<SNDFILE*>(sound_));
#endif
    sound_ = nullptr;
}

void AudioWriter::fail(const std::string& why) {
    // Closed before the removal, because Windows does not normally delete a file that is still
    // open.
    close();
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    finished_ = true;  // nothing left for the destructor to do
    throw host::Error("cannot write '" + path_ + "': " + why);
}

// Needs one pointer for each channel given to the constructor, each with at least count samples.
// With 2 channels, frame 3 of channel 1 lands at index 3 * 2 + 1 = 7.
void AudioWriter::write(const std::vector<const float*>& channels, int32_t count) {
    if (channels_ == 0 || count <= 0) return;
    const auto frames = static_cast<size_t>(count);
    const auto width = static_cast<size_t>(channels_);
    interleaved_.resize(frames * width);  // grows to one block once, then stays
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < width; ++c) interleaved_[i * width + c] = channels[c][i];
    if (!wav_) {
        // The host is little-endian (x86); the floats go out as they are.
        errno = 0;
        if (std::fwrite(interleaved_.data(), sizeof(float), interleaved_.size(), raw_) != interleaved_.size())
            fail(errno != 0 ? std::strerror(errno) : "write failed");
        return;
    }
#ifdef ZR_HAVE_SNDFILE
    auto* f = static_cast<SNDFILE*>(sound_);
    if (sf_writef_float(f, interleaved_.data(), static_cast<sf_count_t>(frames)) != static_cast<sf_count_t>(frames))
        fail(sf_strerror(f));
#endif
}

void AudioWriter::finish() {
    if (finished_) return;
    if (raw_ != nullptr) {
        // Cleared first, so that an old error from elsewhere is not reported as the reason.
        errno = 0;
        const bool flushed = std::fflush(raw_) == 0;
        const std::string why = errno != 0 ? std::strerror(errno) : "write failed";
        const bool closed = std::fclose(raw_) == 0;
        // Cleared before fail, which calls close and would otherwise close the same stream twice.
        raw_ = nullptr;
        if (!flushed || !closed) fail(why);
    }
#ifdef ZR_HAVE_SNDFILE
    if (sound_ != nullptr) {
        auto* f = static_cast<SNDFILE*>(sound_);
        sf_write_sync(f);
        // Read while the handle is still valid; after sf_close it can no longer be asked.
        const int error = sf_error(f);
        const std::string why = error != 0 ? sf_strerror(f) : "";
        sound_ = nullptr;
        if (sf_close(f) != 0 || error != 0) fail(why.empty() ? "write failed" : why);
    }
#endif
    std::error_code ec;
    // Some systems let an open file be deleted and still accept writes to it, so success so far
    // does not prove that the file exists.
    if (!std::filesystem::exists(path_, ec)) fail("the file is gone (its folder was removed?)");
    finished_ = true;
}

}  // namespace modhost
