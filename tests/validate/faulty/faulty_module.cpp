// A small module with one deliberate fault, chosen by FAULT at compile time, to show that the
// validator catches it. FAULT 0 is the sound module the faults depart from: Out = In x Gain,
// status 1 while In is static, the sleep countdown as every module has it.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/module_frame.h"
#include "frame/pin_declaration.h"

#ifndef FAULT
#define FAULT 0
#endif

namespace {

enum Fault {
    kSound = 0,
    kStaticLie = 1,      // reports status 1 while its output follows a streaming input
    kSleepStreaming = 2, // asks to sleep while it streams
    kNanFromFinite = 3,  // sqrt of a negative sample
    kOverrun = 4,        // writes one sample past its stretch
    kPinGap = 5,         // declares a pin again after the first false
    kCrashOnList = 6,    // dereferences null for list entry 2
    kHangOnNan = 7,      // never returns once In is NaN
    kClockNoise = 8,     // output depends on the wall clock
    kLeak = 9,           // allocates at open and never frees
    kBadLink = 10,       // a link output whose directory holds zeros instead of the tables
    kAllocInProcess = 11,  // a scratch buffer from the heap in every process call
    kLockInStatus = 12,    // takes a mutex when Gain's status changes
    kSyscallInProcess = 13,  // yields the processor in every process call
    kDenormalTail = 14,    // once In falls to 0 the output halves every sample, unflushed
    kRace = 15,            // counts its process calls in one unguarded process-wide counter
    kNoRole = 16,          // declares no role for Gain
    kNoDescription = 17,   // describes no pin but In
    kReachLie = 18,        // a Delay whose declared memory (1024 samples) is not the one it wraps at (700)
    kReachNoUnit = 19      // the same Delay, its memory declared right, with no unit for Gain's "Two"
};

// kReachLie's Delay counts samples (a sample value of 0.1 is one) in every Gain, into a memory
// it declares 1024 samples long.
constexpr frame::TimeUnit kDelayUnits[] = {{0, 0.0, 10.0}, {1, 0.0, 10.0}, {2, 0.0, 10.0}};
constexpr frame::MemoryStep kDelayMemory[] = {{0.0, 1024}};
constexpr frame::DelayReach kDelayReach{1, kDelayUnits, 3, kDelayMemory, 1};
constexpr int32_t kRingSamples = 700;
constexpr frame::MemoryStep kRingMemory[] = {{0.0, kRingSamples}};
constexpr frame::DelayReach kDelayReachNoUnit{1, kDelayUnits, 2, kRingMemory, 1};
constexpr bool kDelays = FAULT == kReachLie || FAULT == kReachNoUnit;

// Where the scratch buffer's address escapes to, so that the compiler keeps the allocation.
float* volatile scratchSink = nullptr;
std::mutex statusMutex;
int processCalls = 0;  // the counter kRace writes from every instance's render

// kRace's first writes wait, once per process, until two renders are inside the module at the
// same time, so that the two unguarded writes follow each other with nothing ordering them
// however the threads are scheduled. The meeting uses relaxed atomics only, which order
// nothing for the race detector; it gives up after a few seconds when no second render
// comes (a render alone).
std::atomic<int> renderersArrived{0};
std::atomic<bool> renderersMet{false};
void meetAnotherRender() {
    if (renderersMet.load(std::memory_order_relaxed)) return;
    renderersArrived.fetch_add(1, std::memory_order_relaxed);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (renderersArrived.load(std::memory_order_relaxed) < 2 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    renderersMet.store(true, std::memory_order_relaxed);
}

class Module : public frame::ModuleFrame {
public:
    using frame::ModuleFrame::ModuleFrame;

    void open() override {
        ModuleFrame::open();
        outputPin = getPin(2);
        if (FAULT == kLeak) leaked = new float[16]();
        if (FAULT == kBadLink) {
            for (auto& entry : directory) entry = zeros;
            link = reinterpret_cast<intptr_t>(directory);
            getPin(3)->transmitStatus(SampleClock(), SE_STATUS_ONE_OFF);
        }
    }

    bool getPinProperties(int32_t index, SEPinProperties* p) override {
        switch (index) {
        case 0: frame::audioIn(p, &in, "In", "0", "10,-10,10,-10"); return true;
        case 1: frame::listPin(p, &gain, "Gain", "1", "Half,One,Two"); return true;
        case 2: frame::audioOut(p, &out, "Out"); return true;
        case 3:
            if (FAULT == kBadLink) { frame::linkPin(p, &link, "Link", SE_DIR_OUT); return true; }
            if (kDelays) { frame::audioIn(p, &delay, "Delay", "0"); return true; }
            return false;
        case 4: if (FAULT == kPinGap) { frame::audioIn(p, &in, "Ghost", "0"); return true; } return false;
        default: return false;
        }
    }

    bool getPinTraits(int32_t index, frame::PinTraits* t) override {
        switch (index) {
        case 0: *t = frame::mainInput(); return true;
        case 1: if (FAULT != kNoRole) *t = frame::listSetting(); return true;
        case 2: *t = frame::output(); return true;
        case 3:
            if (FAULT == kBadLink) { *t = frame::noPort(); return true; }
            if (kDelays) { *t = frame::delayTime(FAULT == kReachLie ? &kDelayReach : &kDelayReachNoUnit); return true; }
            return false;
        case 4: if (FAULT == kPinGap) { *t = frame::setting(frame::PinUnit::Volt); return true; } return false;
        default: return false;
        }
    }

    const char* describePin(int32_t index) override {
        switch (index) {
        case 0: return "The signal.";
        case 1: return FAULT == kNoDescription ? nullptr : "Its gain: half, one or two.";
        case 2: return "In times the gain.";
        case 3: return kDelays ? "In, this many tenths of a sample ago." : "The tables.";
        case 4: return "Declared after the gap.";
        default: return nullptr;
        }
    }

    bool getModuleTraits(frame::ModuleTraits* t) override {
        t->moduleClass = int32_t(frame::ModuleClass::Amplifier);
        return true;
    }

    void onInputStatusChange(SEPin* pin) override {
        if (FAULT == kLockInStatus && pin->getPinID() == 1) {
            const std::lock_guard<std::mutex> lock(statusMutex);
        }
        if (pin->getPinID() == 0) streaming = pin->isStreaming();
        // The decaying tail and the delay stream for good: their output never holds still.
        const bool streams = (streaming || FAULT == kDenormalTail || kDelays) && FAULT != kStaticLie;
        setProcessFunction<&Module::process>();
        transmitOutputStatus(streams ? SE_STATUS_STREAMING : SE_STATUS_ONE_OFF);
        sleepCountdown = streams ? 0 : blockSize;
        armed = !streams;
    }

    void process(int32_t offset, int32_t count) {
        const float g = gain == 0 ? 0.5f : static_cast<float>(gain);
        if (FAULT == kCrashOnList && gain == 2) *static_cast<volatile int*>(nullptr) = 1;
        const float* x = in + offset;
        float* y = out + offset;
        const int32_t n = FAULT == kOverrun ? count + 1 : count;
        for (int32_t i = 0; i < n; ++i) {
            float v = x[i < count ? i : count - 1] * g;
            if (FAULT == kNanFromFinite) v = std::sqrt(v - 0.25f);
            if (FAULT == kHangOnNan) {
                volatile bool spin = true;  // a side effect, so the loop is not optimised away
                while (std::isnan(x[i]) && spin) {
                }
            }
            if (FAULT == kClockNoise)
                v += 1e-3f * static_cast<float>(std::chrono::steady_clock::now().time_since_epoch().count() & 7);
            if (FAULT == kDenormalTail) {
                tail = x[i] != 0.0f ? v : tail * 0.5f;
                v = tail;
            }
            if (kDelays) {
                // The whole samples of the call's first Delay value, wrapped at the ring's end.
                const double samples = std::fmod(std::trunc(static_cast<double>(delay[offset]) * 10.0), kRingSamples);
                const auto d = static_cast<int32_t>(std::isfinite(samples) ? samples : 0.0);
                ring[static_cast<size_t>(written)] = x[i];
                v = ring[static_cast<size_t>(((written - d) % kRingSamples + kRingSamples) % kRingSamples)];
                written = (written + 1) % kRingSamples;
            }
            y[i] = v;
        }
        if (FAULT == kAllocInProcess) {
            float* scratch = new float[static_cast<size_t>(count)];
            scratchSink = scratch;
            delete[] scratch;
        }
        if (FAULT == kSyscallInProcess) std::this_thread::yield();
        if (FAULT == kRace) {
            meetAnotherRender();
            ++processCalls;
        }
        if (armed) countDownToSleep(count);
        if (FAULT == kSleepStreaming && !armed) requestSleep();
    }

private:
    float* in = nullptr;
    float* out = nullptr;
    int16_t gain = 1;
    bool streaming = false;
    bool armed = false;
    float* leaked = nullptr;
    float tail = 0.0f;
    float* delay = nullptr;
    float ring[kRingSamples] = {};
    int32_t written = 0;
    intptr_t link = 0;
    const float* directory[21] = {};
    static inline const float zeros[256 * 516] = {};
};

}  // namespace

const frame::Identity& frame::moduleIdentity() {
    static const std::string about = frame::aboutText("Validator Fixture", "Ver:1.0", {"A test fixture."});
    static const Identity identity{"ZR_Fixture", "Fixture_ZR", about.c_str(), kDefaultFlags};
    return identity;
}

SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<Module>(hostCallback, reserved);
}
