#include "tools/modhost/audio_io.h"

#include <cstdio>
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

void writeF32(const std::string& path, const std::vector<std::vector<float>>& channels) {
    static_assert(sizeof(float) == 4);
    FILE* f = std::fopen(path.c_str(), "wb");  // binary: no newline translation on Windows
    if (f == nullptr) throw host::Error("cannot write '" + path + "'");
    const size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float> interleaved(frames * channels.size());
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels.size(); ++c) interleaved[i * channels.size() + c] = channels[c][i];
    // The host is little-endian (x86); the floats go out as they are.
    const bool ok = std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), f) == interleaved.size();
    if (std::fclose(f) != 0 || !ok) {
        std::remove(path.c_str());
        throw host::Error("cannot write '" + path + "'");
    }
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

void writeAudio(const std::string& path, const std::vector<std::vector<float>>& channels, float sampleRate) {
    checkAudioPath(path);
    if (extensionOf(path) == ".f32") {
        writeF32(path, channels);
        return;
    }
#ifdef ZR_HAVE_SNDFILE
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate + 0.5f);
    info.channels = static_cast<int>(channels.empty() ? 1 : channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) throw host::Error("cannot write '" + path + "': " + sf_strerror(nullptr));
    const size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float> interleaved(frames * static_cast<size_t>(info.channels), 0.0f);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels.size(); ++c) interleaved[i * channels.size() + c] = channels[c][i];
    const sf_count_t written = sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(frames));
    if (sf_close(f) != 0 || written != static_cast<sf_count_t>(frames)) {
        std::remove(path.c_str());
        throw host::Error("cannot write '" + path + "'");
    }
#else
    (void)sampleRate;
#endif
}

std::vector<float> readWavChannel(const std::string& path, int channel) {
#ifdef ZR_HAVE_SNDFILE
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) throw host::Error("cannot read audio file '" + path + "': " + sf_strerror(nullptr));
    if (channel < 1 || channel > info.channels) {
        sf_close(f);
        throw host::Error("audio file '" + path + "' has no channel " + std::to_string(channel));
    }
    std::vector<float> all(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    std::vector<float> out(static_cast<size_t>(got));
    for (sf_count_t i = 0; i < got; ++i)
        out[static_cast<size_t>(i)] = all[static_cast<size_t>(i) * static_cast<size_t>(info.channels) + static_cast<size_t>(channel - 1)];
    return out;
#else
    (void)channel;
    throw host::Error("cannot read '" + path + "': this build of modhost reads no audio files (no libsndfile)");
#endif
}

}  // namespace modhost
