#include "validate/render_checks.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/patch.h"

namespace validate {

std::string checkStretches(const LibraryPtr& lib, uint64_t seed) {
    const auto pins = pinTable(lib);
    constexpr uint32_t kCanary = 0x7FA5A5A5u;  // a NaN no module computes
    // Calls inside the block first, so that an overrun shows here before it reaches the end of
    // the buffer (where the address sanitizer, if present, stops the run).
    const std::pair<int32_t, int32_t> calls[] = {{0, 1}, {5, 1}, {10, 20}, {1, 62}, {0, 63}, {32, 32}, {0, 64}, {63, 1}};
    for (int streaming = 0; streaming < 2; ++streaming) {
        host::Host h;
        host::Patch patch(h, 48000.0f, 64);
        host::Instance& m = linked(patch.add("m", lib));
        for (const host::PinInfo& p : pins) {
            if (!isDrivenInput(p) || !p.isAudio() || !streaming) continue;
            const auto [lo, hi] = valueSpan(p);
            const uint64_t s = seed + static_cast<uint64_t>(p.index);
            m.setInput(p.index, host::streamPlan([s, lo = lo, hi = hi](int64_t c) {
                return static_cast<float>(lo + (hi - lo) * hashUnit(s, c));
            }));
        }
        // Half blocks, so that a module writing past its stretch is caught by the canaries
        // below rather than at the end of the buffer.
        patch.renderBlock(32);
        patch.renderBlock(32);
        for (auto [offset, count] : calls) {
            std::vector<std::vector<float>> inputs;
            for (const host::PinInfo& p : pins) {
                if (!p.isAudio()) continue;
                float* b = m.buffer(p.index);
                if (p.direction == SE_DIR_OUT)
                    for (int k = 0; k < 64; ++k) std::memcpy(b + k, &kCanary, sizeof kCanary);
                else if (p.direction == SE_DIR_IN)
                    inputs.emplace_back(b, b + 64);
            }
            m.callProcess(offset, count);
            size_t in = 0;
            const std::string call = "process(" + std::to_string(offset) + ", " + std::to_string(count) +
                                     ") with " + (streaming ? "streaming" : "default") + " inputs, block 64";
            for (const host::PinInfo& p : pins) {
                if (!p.isAudio()) continue;
                const float* b = m.buffer(p.index);
                if (p.direction == SE_DIR_IN && std::memcmp(b, inputs[in++].data(), 64 * sizeof(float)) != 0)
                    return call + " wrote into input " + p.name;
                if (p.direction != SE_DIR_OUT) continue;
                for (int k = 0; k < 64; ++k) {
                    uint32_t bits;
                    std::memcpy(&bits, b + k, sizeof bits);
                    // Inside the stretch a module may leave the buffer alone (a routine that has
                    // asked to sleep, or none chosen yet); outside it, it must.
                    const bool inside = k >= offset && k < offset + count;
                    if (!inside && bits != kCanary)
                        return call + " wrote sample " + std::to_string(k) + " of output " + p.name +
                               ", outside its stretch";
                }
            }
        }
    }
    return "";
}

}  // namespace validate
