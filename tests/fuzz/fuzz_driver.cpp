/*
 * Turns bytes into one render of a module and judges the result. Three bytes pick the rate, the
 * block length and one of two hosts; each operation is then a code byte, a two-byte clock offset
 * and whatever its case reads. Input changes and resumes are scheduled ahead on the instance,
 * renders move the clock past them, and the captured outputs are audited once at the end. A log
 * grows beside the operations so that a fault carries its sequence. The order and width of the
 * reads are the input format: altering them gives saved inputs another meaning.
 */
#include "tests/fuzz/fuzz_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "host/host.h"
#include "host/instance.h"
#include "host/patch.h"
#include "tests/fuzz/fuzz_bytes.h"
#include "validate/audit.h"

namespace zrfuzz {

namespace {

// Picked by a byte modulo the table's length (7 gives 22050), so adding or moving an entry changes
// what saved inputs decode to.
constexpr float kRates[] = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
constexpr int32_t kBlocks[] = {1, 2, 3, 7, 16, 64, 100, 256, 1000, 4096};
// Caps that keep one input quick: total samples and operations.
constexpr int64_t kMaxSamples = 1 << 16;
constexpr int kMaxOps = 256;

// Any k is accepted, as it wraps at the table's ten entries: 13 gives 1e30. The denormal and the
// two zeros still count as ordinary, so they leave the finite-output rule in force.
float hostile(uint8_t k) {
    const float inf = std::numeric_limits<float>::infinity();
    const float table[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f,
                           std::numeric_limits<float>::denorm_min(), -0.0f, 0.0f,
                           std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    return table[k % std::size(table)];
}

// Whether outputs must stay finite: the hostile table's huge finite values can overflow any
// product of two inputs by arithmetic alone, so only ordinary magnitudes oblige the module.
bool ordinary(float v) { return std::isfinite(v) && std::fabs(v) < 1e20f; }

}  // namespace

std::string runFuzzInput(const std::shared_ptr<host::Library>& library, const uint8_t* data,
                         size_t size) {
    // Even an input of no bytes renders: the reads give 0, so the rate is 8000, the block 1 and
    // the host the sharing one, and only the closing block runs.
    Bytes in(data, size);
    const float rate = kRates[in.u8() % std::size(kRates)];
    const int32_t block = kBlocks[in.u8() % std::size(kBlocks)];
    // Two hosts for the process's life, as a real host outlives its instances (and its table
    // provider is costly to build); the second refuses shared blocks, for the fallback.
    static host::Host sharing;
    static host::Host refusing;
    refusing.refuseSharedBlocks(true);
    host::Host& h = in.u8() % 8 == 7 ? refusing : sharing;
    host::Patch patch(h, rate, block);
    host::Instance& m = patch.add("m", library);

    std::vector<const host::PinInfo*> inputs;
    for (const host::PinInfo& p : m.pins())
        if (validate::isDrivenInput(p)) inputs.push_back(&p);

    validate::Capture capture;
    capture.watch(m);
    bool finiteInputs = true;
    std::ostringstream log;
    log << "rate " << rate << ", block " << block;

    // Each rendered stretch is appended with the same clamped count, which keeps the capture in
    // step with the patch's clock.
    auto render = [&](int32_t count) {
        count = std::clamp<int32_t>(count, 1, block);
        patch.renderBlock(count);
        capture.append(m, count);
    };
    // The sample cap is tested before an operation, not within it, so the last one may pass it by
    // up to 8 blocks.
    for (int op = 0; op < kMaxOps && !in.empty() && patch.clock() < kMaxSamples; ++op) {
        const uint8_t code = in.u8();
        // Up to two blocks ahead: with blocks of 64 the offset is 0 to 127, so a change can land
        // inside the next block or wait for a later one. Render operations read these two bytes
        // too.
        const int64_t clock = patch.clock() + in.u16() % (2 * block);
        switch (code % 8) {
        case 0: case 1: case 2: {  // a change of one input at a clock
            if (inputs.empty()) break;
            const host::PinInfo& p = *inputs[in.u8() % inputs.size()];
            host::Signal s;
            std::string what;
            if (p.isList()) {
                const uint8_t k = in.u8();
                // 255, or a list without entries, takes a raw signed 16-bit value, which need not
                // be one of the entries: bytes FF FF give -1.
                const int v = p.entries.empty() || k == 255 ? static_cast<int16_t>(in.u16())
                                                             : p.entries[k % p.entries.size()].value;
                s = host::Signal::constant(static_cast<float>(v));
                what = "list " + std::to_string(v);
            } else {
                const auto [lo, hi] = validate::valueSpan(p);
                const uint8_t kind = in.u8() % 6;
                if (kind <= 1) {  // inside the span, or up to its width beyond it
                    const double w = hi - lo;
                    // For a span of 0 to 10, kind 0 gives 0 up to 10 and kind 1 gives -10 up to
                    // 20.
                    const auto v = static_cast<float>(lo - (kind ? w : 0) + (hi - lo + (kind ? 2 * w : 0)) * in.unit());
                    s = host::Signal::constant(v);
                    what = "const " + validate::formatValue(v);
                } else if (kind == 2) {
                    const float v = hostile(in.u8());
                    // One value out of the ordinary lifts the finite-output rule for the whole
                    // input, even after the pin has a new value.
                    finiteInputs = finiteInputs && ordinary(v);
                    s = host::Signal::constant(v);
                    what = "const " + validate::formatValue(v);
                } else if (kind == 3) {
                    const uint32_t seed = in.u32();
                    // The noise is computed from the seed and the clock, so block splits do not
                    // alter the arguments behind a sample. The captures are copies because the
                    // signal outlives this case.
                    s = host::Signal::streaming([seed, lo = lo, hi = hi](int64_t c) {
                        return static_cast<float>(lo + (hi - lo) * validate::hashUnit(seed, c));
                    });
                    what = "noise " + validate::formatValue(lo) + ".." + validate::formatValue(hi) + " seed " + std::to_string(seed);
                } else if (kind == 4) {
                    const double a = lo + (hi - lo) * in.unit(), b = lo + (hi - lo) * in.unit();
                    const int64_t span = 1 + in.u16();
                    // The line starts at a on the change's clock, reaches b after span samples and
                    // goes on past it: from 0 to 1 over 100, it is 2 after 200.
                    s = host::Signal::streaming([a, b, clock, span](int64_t c) {
                        return static_cast<float>(a + (b - a) * static_cast<double>(c - clock) / static_cast<double>(span));
                    });
                    what = "sweep " + validate::formatValue(a) + "->" + validate::formatValue(b) + " over " + std::to_string(span);
                } else {  // a stream with a hostile value now and then
                    const float v = hostile(in.u8());
                    // From 1 to 256, so the modulo below never divides by zero; 1 makes every
                    // sample the hostile value. The spacing counts from clock 0, not from the
                    // change.
                    const uint32_t every = 1 + in.u8();
                    finiteInputs = finiteInputs && ordinary(v);
                    s = host::Signal::streaming([v, every, lo = lo](int64_t c) {
                        return static_cast<uint64_t>(c) % every == 0 ? v : static_cast<float>(lo);
                    });
                    what = "stream of " + validate::formatValue(lo) + " with " + validate::formatValue(v) + " every " + std::to_string(every);
                }
            }
            m.addSegment(p.index, host::Segment{clock, s});
            log << "; @" << clock << " " << p.name << " " << what;
            break;
        }
        case 3: {
            const int32_t index = in.u8() % 3;
            m.scheduleResume(clock, index);
            log << "; @" << clock << " resume " << index;
            break;
        }
        case 4: case 5: {
            // From 1 sample to a whole block, so later operations can start at clocks that are no
            // multiple of the block length.
            const int32_t count = 1 + static_cast<int32_t>(in.u16() % static_cast<uint32_t>(block));
            render(count);
            log << "; render " << count;
            break;
        }
        default: {
            const int blocks = 1 + in.u8() % 8;
            for (int k = 0; k < blocks; ++k) render(block);
            log << "; render " << blocks << " blocks";
            break;
        }
        }
    }
    // Gives the audit something to look at when no operation rendered, and plays changes still
    // waiting within the next block.
    render(block);
    log << "; render " << block;
    std::string fault = validate::auditAll(capture, patch.events(), finiteInputs);
    return fault.empty() ? fault : fault + " [" + log.str() + "]";
}

}  // namespace zrfuzz
