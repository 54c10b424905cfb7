/*
 * Turns bytes into a session with one plug-in and checks what came out. The opening bytes choose
 * the plug-in, its rate and what the host offers; the operations then set controls, fill audio
 * buffers, send MIDI, run, toggle activation or alter connections. Runs go through one local
 * function, which clears the MIDI, counts the samples and captures the outputs that are active and
 * connected. Control values, connections and activation carry over from one operation to the next,
 * so a fault may depend on much earlier ones, and the log returned with it lists them all.
 * Changing the order of the reads changes the meaning of saved inputs.
 */
#include "tests/fuzz/lv2_fuzz_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "tests/fuzz/fuzz_bytes.h"
#include "tests/lv2/lv2_rig.h"
#include "validate/audit.h"

namespace zrfuzz {

namespace {

constexpr double kRates[] = {8000, 22050, 44100, 48000, 96000, 192000, 384000};
// The nominal and maximum lengths are drawn separately, so the nominal one may be the larger, such
// as 8192 against 64.
constexpr int32_t kBlocks[] = {0, 1, 7, 64, 100, 256, 1024, 4096, 8192};
// Drawn without regard to the maximum block the setup states, so a run may be longer than it.
constexpr uint32_t kRuns[] = {1, 2, 63, 64, 65, 128, 256, 1000, 4096, 8192};
// Caps that keep one input quick.
constexpr int64_t kMaxSamples = 1 << 16;
constexpr int kMaxOps = 256;
// The statuses a keyboard sends, so that random bytes make notes often.
constexpr uint8_t kStatuses[] = {0x90, 0x80, 0xE0, 0xB0, 0x91, 0xF0, 0xF7, 0xF8, 0xC0};

// Control values a faulty host may send: the bridge must hold or replace every one of them.
float hostile(uint8_t k) {
    // No value here relaxes the audit: whatever the controls are sent, the outputs must stay
    // finite.
    const float inf = std::numeric_limits<float>::infinity();
    const float table[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f,
                           std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -0.0f};
    return table[k % std::size(table)];
}

// An audio input's samples: silence, a constant, a tone or pulses, always finite and of
// ordinary size (|x| of at least 1e-3, or 0).
void fillAudio(std::vector<float>& b, Bytes& in, std::ostringstream& log) {
    // The kind, level and hz are read for silence too, so a fill takes five bytes whatever its
    // kind. The pattern starts again from the buffer's first sample at each fill.
    const uint8_t kind = in.u8() % 4;
    const auto level = static_cast<float>(0.001 + in.unit());
    const double hz = 1 + 2000 * in.unit();
    for (size_t k = 0; k < b.size(); ++k) {
        const double t = static_cast<double>(k);
        switch (kind) {
        case 0: b[k] = 0.0f; break;
        case 1: b[k] = level; break;
        // hz only scales the phase and is no true frequency: 1000 advances 0.1 radian a sample, a
        // period of about 63 samples at any rate.
        case 2: b[k] = level * static_cast<float>(std::sin(hz * t * 1e-4)); break;
        // On and off for equal stretches of 1 to 101 samples; hz 1000 gives 51 of each. The added
        // 1 keeps the divisor from being 0.
        default: b[k] = (k / static_cast<size_t>(1 + hz / 20)) % 2 == 0 ? level : 0.0f; break;
        }
        // A tone's samples near its zero crossings: to 0 rather than tiny.
        if (std::fabs(b[k]) < 1e-3f) b[k] = 0.0f;
    }
    log << " audio kind " << int(kind) << " level " << level << " hz " << hz;
}

std::vector<lv2test::MidiMessage> randomMidi(Bytes& in, uint32_t spread, std::ostringstream& log) {
    // Usually 0 to 23 events; the byte 255 alone asks for 4000, to load the sequence far beyond
    // ordinary playing.
    const uint8_t n = in.u8();
    const int count = n == 255 ? 4000 : n % 24;
    std::vector<lv2test::MidiMessage> events;
    for (int e = 0; e < count; ++e) {
        lv2test::MidiMessage m;
        // With a spread of 64 the frame lies in 0 to 128, so about half the events fall past the
        // run, and one in sixteen is moved 5 earlier, which can make it negative. The events are
        // not sorted.
        m.frame = static_cast<int64_t>(in.u16() % (2 * spread + 1)) - (in.u8() % 16 == 0 ? 5 : 0);
        // The length is drawn without looking at the status, so a message may be cut short or have
        // bytes to spare.
        const int length = 1 + in.u8() % 6;
        for (int b = 0; b < length; ++b) {
            const uint8_t x = in.u8();
            // A first byte below 0xC0 becomes a listed status, its low bit setting the status's
            // low bit: 0 gives 0x90, 1 gives 0x81. From 0xC0 up it is sent as it is. Later bytes
            // lose their top bit, so none of them reads as a status.
            m.bytes.push_back(b == 0 && x < 0xC0 ? static_cast<uint8_t>(kStatuses[x % std::size(kStatuses)] | (x & 1))
                                                 : static_cast<uint8_t>(b == 0 ? x : x & 0x7F));
        }
        events.push_back(std::move(m));
    }
    log << " " << count << " MIDI events";
    return events;
}

// A plug-in kept for the process's life, so that the host every instance shares (and its
// tables) is built once, as in a host that keeps a plug-in open.
void keepSharedHostAlive() {
    static lv2test::Plugin keeper("vol_add", 48000);
}

}  // namespace

std::string runLv2FuzzInput(const uint8_t* data, size_t size) {
    keepSharedHostAlive();
    Bytes in(data, size);
    const std::vector<std::string>& plugins = lv2test::pluginNames();
    // The choice depends on the number of names, so a longer or shorter list sends saved inputs to
    // other plug-ins.
    const std::string name = plugins[in.u8() % plugins.size()];
    const double rate = kRates[in.u8() % std::size(kRates)];
    lv2test::Setup setup;
    setup.nominalBlock = kBlocks[in.u8() % std::size(kBlocks)];
    setup.maxBlock = kBlocks[in.u8() % std::size(kBlocks)];
    setup.worker = static_cast<lv2test::Setup::Worker>(in.u8() % 3);
    setup.features = in.u8() % 16 != 15;
    std::ostringstream log;
    log << name << " at " << rate << " Hz, nominal " << setup.nominalBlock << ", max " << setup.maxBlock
        << ", worker " << int(setup.worker) << (setup.features ? "" : ", no features");

    lv2test::Plugin p(name, rate, setup);
    // A plug-in that was not made under this setup ends the input without a fault.
    if (!p.made()) return "";
    p.connectAll();
    const bridge::Layout& layout = p.layout();
    std::vector<const bridge::Port*> controls, audioIns;
    for (const bridge::Port& port : layout.ports) {
        if (port.type == bridge::PortType::Control) controls.push_back(&port);
        if (port.type == bridge::PortType::AudioIn) audioIns.push_back(&port);
    }
    validate::Capture capture;
    capture.module = name;
    // Pins, names and samples share one index, the output's place in layout.outputs, and the run
    // function below relies on it when it appends.
    for (const auto& [pin, port] : layout.outputs) {
        capture.pins.push_back(pin);
        capture.names.push_back(layout.ports[static_cast<size_t>(port)].symbol);
    }
    capture.samples.resize(layout.outputs.size());
    std::vector<bool> disconnected(layout.ports.size(), false);
    p.activate();
    bool active = true;
    int64_t total = 0;

    // Runs while deactivated are made and counted towards the cap, but their outputs are not
    // captured. An unconnected output is skipped, so the captured outputs can differ in length.
    auto run = [&](uint32_t n) {
        p.run(n);
        p.midi({});  // a host's sequence holds one run's events
        total += n;
        if (!active) return;
        for (size_t o = 0; o < layout.outputs.size(); ++o) {
            if (disconnected[static_cast<size_t>(layout.outputs[o].second)]) continue;
            const std::vector<float> b = p.output(n, o);
            capture.samples[o].insert(capture.samples[o].end(), b.begin(), b.end());
        }
    };
    for (int op = 0; op < kMaxOps && !in.empty() && total < kMaxSamples; ++op) {
        const uint8_t code = in.u8() % 8;
        log << ";";
        switch (code) {
        case 0: case 1: {
            const bridge::Port& c = *controls[in.u8() % controls.size()];
            const uint8_t kind = in.u8() % 8;
            float v;
            // Five kinds in eight stay in the range, one takes an end of it, one is hostile, and
            // the last takes a scale point, or the default where there are none.
            if (kind <= 4) v = static_cast<float>(c.minimum + (c.maximum - c.minimum) * in.unit());
            else if (kind == 5) v = static_cast<float>(in.u8() % 2 ? c.maximum : c.minimum);
            else if (kind == 6) v = hostile(in.u8());
            else v = c.scalePoints.empty() ? static_cast<float>(c.defaultValue)
                                           : static_cast<float>(c.scalePoints[in.u8() % c.scalePoints.size()].value);
            p.control(c.symbol) = v;
            log << " " << c.symbol << " = " << validate::formatValue(v);
            break;
        }
        case 2:
            if (audioIns.empty()) break;
            {
                const bridge::Port& a = *audioIns[in.u8() % audioIns.size()];
                log << " " << a.symbol;
                fillAudio(p.audio(a.symbol), in, log);
            }
            break;
        case 3:
            if (!layout.instrument.present()) break;
            {
                const uint32_t spread = kRuns[in.u8() % std::size(kRuns)];
                std::vector<lv2test::MidiMessage> events = randomMidi(in, spread, log);
                // One time in eight the sequence is sent with a stated size of 0 to 65535 that has
                // nothing to do with its real one. The size is read either way.
                const bool claimed = in.u8() % 8 == 7;
                const uint16_t size16 = in.u16();
                p.midi(events, claimed ? std::optional<uint32_t>(size16) : std::nullopt);
                if (claimed) log << " stated size " << size16;
                // The run follows at once because running clears the events. It is cut to the
                // samples left under the cap: with 65000 done, a spread of 8192 runs 536.
                const uint32_t n = std::min<uint32_t>(spread, static_cast<uint32_t>(kMaxSamples - total));
                log << "; run " << n;
                run(std::max<uint32_t>(n, 1));
            }
            break;
        case 4: {
            const uint32_t n = in.u8() % 2 ? kRuns[in.u8() % std::size(kRuns)] : 1 + in.u16() % 8192;
            log << " run " << n;
            run(n);
            break;
        }
        case 5:
            // Only the state is toggled; later operations, runs included, go on while the plug-in
            // is inactive.
            if (active) p.deactivate();
            else p.activate();
            active = !active;
            log << (active ? " activate" : " deactivate");
            break;
        case 6: {
            // Any port may be taken, not only an output, and it stays unconnected until the
            // default case below connects them all.
            const uint32_t port = in.u8() % static_cast<uint32_t>(layout.ports.size());
            p.connect(port, nullptr);
            disconnected[port] = true;
            log << " port " << layout.ports[port].symbol << " unconnected";
            break;
        }
        default:
            p.connectAll();
            // The flags must be cleared together with the reconnection, or the outputs would stay
            // out of the capture and go unaudited.
            std::fill(disconnected.begin(), disconnected.end(), false);
            p.runJobs();
            log << " every port connected, the worker's jobs done";
            break;
        }
    }
    // Lets the last changes reach the outputs; if the plug-in is inactive here, this run adds
    // nothing to the capture.
    run(64);
    // Denormals are looked for only when all samples are finite, so a fault names the first rule
    // broken in that order.
    std::string fault = validate::auditFinite(capture);
    if (fault.empty()) fault = validate::auditNoDenormals(capture);
    return fault.empty() ? fault : fault + " [" + log.str() + "]";
}

}  // namespace zrfuzz
