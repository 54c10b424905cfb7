#include "host/patch_language/wav_input.h"

#include "host/error.h"

#ifdef ZR_HAVE_SNDFILE
#include <algorithm>
#include <memory>
#include <vector>

#include <samplerate.h>
#include <sndfile.h>

#include "host/pin_text.h"
#endif

namespace patchlang {

#ifdef ZR_HAVE_SNDFILE

namespace {

// One channel of an open file, produced in clock order at the render's rate. A request for a
// clock before the last one produced starts again from the file's beginning (the host never
// asks so; it keeps the stream right whatever asks).
class WavStream {
public:
    WavStream(const std::string& path, int channel, double sampleRate) : path_(path), channel_(channel) {
        file_ = sf_open(path.c_str(), SFM_READ, &info_);
        if (file_ == nullptr) throw host::Error("cannot read audio file '" + path + "': " + sf_strerror(nullptr));
        if (channel < 1 || channel > info_.channels) {
            sf_close(file_);
            throw host::Error("audio file '" + path + "' has no channel " + std::to_string(channel));
        }
        frames_.resize(kChunkFrames * static_cast<size_t>(info_.channels));
        if (info_.samplerate == sampleRate) return;
        ratio_ = sampleRate / info_.samplerate;
        int error = 0;
        if (src_is_valid_ratio(ratio_)) converter_ = src_new(SRC_SINC_BEST_QUALITY, 1, &error);
        if (converter_ == nullptr) {
            sf_close(file_);
            throw host::Error("audio file '" + path + "' at " + std::to_string(info_.samplerate) +
                              " Hz cannot be resampled to " + host::numberText(sampleRate) + " Hz" +
                              (error != 0 ? std::string(": ") + src_strerror(error) : " (at most 256 times up or down)"));
        }
        input_.resize(kChunkFrames);
    }
    ~WavStream() {
        sf_close(file_);
        if (converter_ != nullptr) src_delete(converter_);
    }
    WavStream(const WavStream&) = delete;
    WavStream& operator=(const WavStream&) = delete;

    void fill(int64_t first, float* out, int32_t count) {
        if (first < next_) restart();
        while (next_ < first) {  // a stream that starts later in a timeline: what comes before is skipped
            float skipped[kChunkFrames];
            produce(skipped, static_cast<int32_t>(std::min<int64_t>(first - next_, kChunkFrames)));
        }
        produce(out, count);
    }

private:
    static constexpr size_t kChunkFrames = 4096;

    void restart() {
        sf_seek(file_, 0, SEEK_SET);
        if (converter_ != nullptr) src_reset(converter_);
        next_ = 0;
        inputUsed_ = inputHeld_ = 0;
        fileEnded_ = false;
    }

    // Up to `count` frames of the file's channel into `mono`; 0 at the file's end.
    size_t read(float* mono, size_t count) {
        if (fileEnded_) return 0;
        const sf_count_t got = sf_readf_float(file_, frames_.data(), static_cast<sf_count_t>(std::min(count, kChunkFrames)));
        if (sf_error(file_) != SF_ERR_NO_ERROR)
            throw host::Error("cannot read audio file '" + path_ + "': " + sf_strerror(file_));
        const auto width = static_cast<size_t>(info_.channels);
        for (size_t i = 0; i < static_cast<size_t>(got); ++i) mono[i] = frames_[i * width + static_cast<size_t>(channel_ - 1)];
        if (got == 0) fileEnded_ = true;
        return static_cast<size_t>(got);
    }

    // The next `count` samples at the render's rate; zeros once the file (and the converter's
    // tail) has run out.
    void produce(float* out, int32_t count) {
        next_ += count;
        auto left = static_cast<size_t>(count);
        while (left > 0) {
            size_t made = 0;
            if (converter_ == nullptr) {
                made = read(out, left);
            } else {
                if (inputUsed_ == inputHeld_ && !fileEnded_) {
                    inputHeld_ = read(input_.data(), kChunkFrames);
                    inputUsed_ = 0;
                }
                SRC_DATA data{};
                data.data_in = input_.data() + inputUsed_;
                data.input_frames = static_cast<long>(inputHeld_ - inputUsed_);
                data.data_out = out;
                data.output_frames = static_cast<long>(left);
                data.end_of_input = fileEnded_ ? 1 : 0;
                data.src_ratio = ratio_;
                if (const int error = src_process(converter_, &data))
                    throw host::Error("cannot resample audio file '" + path_ + "': " + src_strerror(error));
                inputUsed_ += static_cast<size_t>(data.input_frames_used);
                made = static_cast<size_t>(data.output_frames_gen);
                // Before the end the converter may take input without giving output yet.
                if (made == 0 && !fileEnded_) continue;
            }
            if (made == 0) {
                std::fill(out, out + left, 0.0f);
                return;
            }
            out += made;
            left -= made;
        }
    }

    std::string path_;
    int channel_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    std::vector<float> frames_;  // one chunk of the file's interleaved frames
    SRC_STATE* converter_ = nullptr;
    double ratio_ = 1.0;          // output rate over the file's
    std::vector<float> input_;   // the converter's input: one chunk of the channel
    size_t inputUsed_ = 0, inputHeld_ = 0;
    bool fileEnded_ = false;
    int64_t next_ = 0;  // the clock of the next sample produced
};

}  // namespace

host::Signal wavSignal(const std::string& path, int channel, double sampleRate) {
    auto stream = std::make_shared<WavStream>(path, channel, sampleRate);
    return host::Signal::streaming(
        [stream](int64_t clock) {
            float v = 0.0f;
            stream->fill(clock, &v, 1);
            return v;
        },
        [stream](int64_t first, float* out, int32_t count) { stream->fill(first, out, count); });
}

#else

host::Signal wavSignal(const std::string& path, int, double) {
    throw host::Error("cannot read '" + path + "': this build of modhost reads no audio files (no libsndfile)");
}

#endif

}  // namespace patchlang
