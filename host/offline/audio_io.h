// The audio file a render writes: 32-bit float WAV (through libsndfile, where the build has
// it) or raw .f32.
#ifndef HOST_OFFLINE_AUDIO_IO_H
#define HOST_OFFLINE_AUDIO_IO_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/offline/output_file.h"
#include "host/offline/staged_path.h"

namespace offline {

// Throws host::Error for an empty path, or one whose extension (in any case: ".WAV" too)
// names no format this build writes.
void checkAudioPath(const std::string& path);

// Writes a render as it comes, block by block, by the file's extension: ".wav" (32-bit float,
// one channel per output) or ".f32" (little-endian floats, channels interleaved). A WAV whose
// length would outgrow the 4 GiB a plain WAV's header can count is written as RF64 (its
// 64-bit sizes), so that every length reads back whole; a shorter one as the plain WAV every
// reader knows. Whatever goes wrong (the disk is full, the file or
// its folder vanishes) throws host::Error naming the file and removes what was written; so
// does a writer destroyed before commit(). Until then the file has a temporary name
// (StagedPath).
class AudioWriter {
public:
    // `frames`: the length the render will write, which chooses a WAV's format.
    AudioWriter(const std::string& path, int channels, int sampleRate, int64_t frames);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // The bytes a file of `frames` frames of `channels` channels takes at `path` (a WAV's
    // header counted at its largest).
    static uint64_t bytesFor(const std::string& path, int channels, int64_t frames);
    // Whether a WAV of that many bytes needs RF64: a plain WAV's sizes are 32-bit.
    static bool needsRf64(uint64_t bytes);
    // Whether the file is being written as RF64.
    bool rf64() const { return rf64_; }

    void write(const std::vector<const float*>& channels, int32_t count);
    // Completes the file (a WAV's header takes its length here).
    void finish();
    // Gives the complete file its name.
    void commit();
    // Removes what was written, also once committed.
    void discard();
    const std::string& path() const;
    const StagedPath& staged() const;

    int64_t frames() const { return frames_; }
    // The largest magnitude written; whether a sample was NaN or infinite.
    float peak() const { return peak_; }
    bool nonFinite() const { return nonFinite_; }

private:
    [[noreturn]] void fail(const std::string& why);
    void closeSound();

    int channels_;
    std::unique_ptr<OutputFile> raw_;     // a .f32 file
    std::unique_ptr<StagedPath> staged_;  // a .wav file's names
    void* sound_ = nullptr;               // a .wav file: SNDFILE*, where the build has libsndfile
    std::vector<float> interleaved_;
    int64_t frames_ = 0;
    float peak_ = 0.0f;
    bool nonFinite_ = false;
    bool rf64_ = false;
};

}  // namespace offline

#endif
