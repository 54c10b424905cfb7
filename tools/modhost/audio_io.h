// Audio files: 32-bit float WAV (through libsndfile, where the build has it) and raw .f32.
#ifndef TOOLS_MODHOST_AUDIO_IO_H
#define TOOLS_MODHOST_AUDIO_IO_H

#include <string>
#include <vector>

namespace modhost {

// One channel of a WAV file, as sample values. Throws host::Error if unreadable.
std::vector<float> readWavChannel(const std::string& path, int channel);

// Writes channels (all the same length) by the file's extension: ".wav" or ".f32"
// (little-endian floats, channels interleaved). Throws host::Error; leaves no partial file.
void writeAudio(const std::string& path, const std::vector<std::vector<float>>& channels, float sampleRate);

// Throws host::Error when the path's extension names no format this build writes.
void checkAudioPath(const std::string& path);

}  // namespace modhost

#endif
