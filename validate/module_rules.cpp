#include "validate/module_rules.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace validate {

namespace {

int pinNamed(const std::vector<host::PinInfo>& pins, const std::string& name) {
    for (const host::PinInfo& p : pins)
        if (p.name == name) return p.index;
    throw std::runtime_error("the module has no input named '" + name + "'");
}

Drive constantDrive(int pin, float value, const std::string& what) {
    Drive d;
    d.pin = pin;
    d.add(0, host::Signal::constant(value), what);
    return d;
}

// The big delay's feedback path adds ((state x G - 1e-5) + 1e-5) into the memory, which
// drops contributions far below audibility to exactly 0: a tail decaying through feedback
// reaches silence without passing through denormal numbers. Each case rings a short burst
// through one of the feedback functions long enough for an unflushed tail to fall below
// 1e-38 (at 8 kHz, delays counted in samples).
std::vector<Scenario> bigDelayTails(const std::vector<host::PinInfo>& pins) {
    struct Case {
        int mode;            // 0 Static Time (whole samples), 1 Modulated Time (interpolated)
        float delay;         // Delay_Time sample value: ten samples per 1.0 in "Samples"
        bool delayStreams;   // a slow sine around `delay`
        float feedback;
        bool feedbackStreams;  // a slow sine around `feedback`
        float damping;
    };
    static const Case cases[] = {
        {0, 1.37f, false, 0.9f, false, 0.0f},   {1, 1.37f, false, 0.9f, false, 0.5f},
        {1, 0.05f, false, -0.9f, false, 0.0f},  {1, 2.0f, true, 0.8f, false, 0.3f},
        {1, 2.0f, false, 0.85f, true, 0.9f},    {0, 5.0f, false, 0.5f, false, 0.95f},
        {1, 0.1f, false, 0.99f, false, 0.0f},
    };
    const int in = pinNamed(pins, "Audio_In"), time = pinNamed(pins, "Delay_Time");
    const int fbk = pinNamed(pins, "Fbk +/-10"), damp = pinNamed(pins, "Damping 0-10");
    const int mode = pinNamed(pins, "Mode"), active = pinNamed(pins, "Active");
    const int timeMode = pinNamed(pins, "Time Mode");
    std::vector<Scenario> out;
    int k = 0;
    for (const Case& c : cases) {
        Scenario s;
        s.sampleRate = 8000.0f;
        s.blockSize = 64;
        s.length = 24000;
        s.label = "feedback tail " + std::to_string(k++);
        Drive burst;
        burst.pin = in;
        const uint64_t seed = 0x7A11u + static_cast<uint64_t>(k);
        burst.add(0, host::Signal::streaming([seed](int64_t t) { return static_cast<float>(2.0 * hashUnit(seed, t) - 1.0); }),
                  "noise -1..1");
        burst.add(400, host::Signal::constant(0.0f), "const 0");
        s.drives.push_back(std::move(burst));
        s.drives.push_back(constantDrive(active, 1.0f, "list 1 (ON)"));
        s.drives.push_back(constantDrive(timeMode, 2.0f, "list 2 (Samples)"));
        s.drives.push_back(constantDrive(mode, static_cast<float>(c.mode), "list " + std::to_string(c.mode)));
        Drive t;
        t.pin = time;
        if (c.delayStreams) {
            const float d = c.delay;
            t.add(0, host::Signal::streaming([d](int64_t i) { return d + 0.5f * static_cast<float>(std::sin(0.001 * static_cast<double>(i))); }),
                  "sine " + formatValue(d) + " +-0.5");
        } else {
            t.add(0, host::Signal::constant(c.delay), "const " + formatValue(c.delay));
        }
        s.drives.push_back(std::move(t));
        Drive f;
        f.pin = fbk;
        if (c.feedbackStreams) {
            const float g = c.feedback;
            f.add(0, host::Signal::streaming([g](int64_t i) { return g + 0.05f * static_cast<float>(std::sin(0.0007 * static_cast<double>(i))); }),
                  "sine " + formatValue(g) + " +-0.05");
        } else {
            f.add(0, host::Signal::constant(c.feedback), "const " + formatValue(c.feedback));
        }
        s.drives.push_back(std::move(f));
        s.drives.push_back(constantDrive(damp, c.damping, "const " + formatValue(c.damping)));
        out.push_back(std::move(s));
    }
    return out;
}

ModuleRules bigDelayRules() {
    ModuleRules r;
    r.allocatingPin = "Active";
    r.allocatingWhat = "the delay memory";
    r.flushedTails = &bigDelayTails;
    r.flushedWhat = "the feedback path's guard";
    return r;
}

ModuleRules multiOscRules() {
    ModuleRules r;
    r.libraryWideInputs = {"Analogue Drift Depth"};
    r.libraryWideWhat = "the drift's random state";
    r.liveInstanceInputs = {"Waveform 1"};  // its "Noise"
    return r;
}

ModuleRules spectralRules() {
    ModuleRules r;
    r.tableRewritingPins = {"Sound Quality"};
    return r;
}

}  // namespace

const ModuleRules& rulesFor(const host::ModuleIdentity& identity) {
    static const ModuleRules none;
    static const ModuleRules bigDelay = bigDelayRules();
    static const ModuleRules multiOsc = multiOscRules();
    static const ModuleRules spectral = spectralRules();
    if (identity.id1 == "ZR_BIGGER_174s_Delay") return bigDelay;
    if (identity.id1 == "ZR_Multi_Osc2_V2_4" || identity.id1 == "ZR_Multi_Out_Osc2_V2_8") return multiOsc;
    if (identity.id1 == "ZR_Spectral_Osc_8") return spectral;
    return none;
}

Scenario withoutDrives(Scenario s, const std::vector<host::PinInfo>& pins,
                       const std::vector<std::string>& names) {
    s.drives.erase(std::remove_if(s.drives.begin(), s.drives.end(),
                                  [&](const Drive& d) {
                                      const std::string& n = pins[static_cast<size_t>(d.pin)].name;
                                      return std::find(names.begin(), names.end(), n) != names.end();
                                  }),
                   s.drives.end());
    return s;
}

}  // namespace validate
