// The audio file a render writes: 32-bit float WAV (through libsndfile, where the build has
// it) or raw .f32.
#ifndef HOST_OFFLINE_AUDIO_IO_H
#define HOST_OFFLINE_AUDIO_IO_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/offline/output_file.h"

namespace offline {

// Throws host::Error for an empty path, or one whose extension (in any case: ".WAV" too)
// names no format this build writes.
void checkAudioPath(const std::string& path);

// Writes a render as it comes, block by block, by the file's extension: ".wav" (32-bit float,
// one channel per output) or ".f32" (little-endian floats, channels interleaved). Whatever
// goes wrong (the disk is full, the file or its folder vanishes) throws host::Error naming the
// file and removes what was written; so does a writer destroyed before finish().
class AudioWriter {
public:
    AudioWriter(const std::string& path, int channels, int sampleRate);
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    void write(const std::vector<const float*>& channels, int32_t count);
    // Completes the file (a WAV's header takes its length here).
    void finish();
    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(const std::string& why);
    void closeSound();

    std::string path_;
    int channels_;
    std::unique_ptr<OutputFile> raw_;  // a .f32 file
    void* sound_ = nullptr;            // a .wav file: SNDFILE*, where the build has libsndfile
    std::vector<float> interleaved_;
    bool finished_ = false;
};

}  // namespace offline

#endif
