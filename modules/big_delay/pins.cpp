// The identity, the about text and the twelve pins of the big delay.
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/module_traits.h"
#include "frame/pin_declaration.h"
#include "modules/big_delay/big_delay.h"
#include "modules/big_delay/memory_size.h"
#include "modules/big_delay/rate_scales.h"

namespace big_delay {

// Ties the delay's member variables to the host's pins and tells hosts and checks how to treat
// them. getPinProperties() hands out the address of one member per pin index, and the processing
// code works through those members: dlyOut is the buffer it fills, while mode, active and timeMode
// steer its choices. getPinTraits() answers for the same indices, so a new pin needs a case in
// both switches. In both, an unknown index returns false and leaves the caller's struct untouched.
// The two frame functions at the end supply the identity and the instances.
bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    switch (index) {
    case kAudioIn: frame::audioIn(p, &audioIn, "Audio_In", "0", nullptr, SE_PIN_FLAG_512); return true;
    // The upper bound of 174 s fits the memory: at 48 kHz it is 174 x 48000 = 8352000 samples,
    // below 2^23 = 8388608.
    case kDelayTime: frame::audioIn(p, &delayTime, "Delay_Time", "1.000", "174,0,174,0"); return true;
    case kFeedback: frame::audioIn(p, &feedback, "Fbk +/-10", "0.000", "10,-10,10,-10"); return true;
    case kDamping: frame::audioIn(p, &damping, "Damping 0-10", "0.0", "10,0,10,0"); return true;
    // The order of the entries matters: chooseDelayFunction() takes 0 as Static Time and any other
    // value as Modulated Time.
    case kMode: frame::listPin(p, &mode, "Mode", "1", "Static Time,Modulated Time"); return true;
    case kActive: frame::listPin(p, &active, "Active", "0", "OFF,ON"); return true;
    case kDlyOut: frame::audioOut(p, &dlyOut, "Dly_Out"); return true;
    case kMaxDelay:
        // A display, no signal plug: direction code 3.
        frame::listPin(p, &maxDelay, "Max Delay(s)", "0", "174.00", SE_DIR_PARAMETER);
        return true;
    // The entries stand in the order of the cases 0, 1 and 2 in selectTimeScale(); reordering them
    // would change the scale a saved value selects.
    case kTimeMode:
        frame::listPin(p, &timeMode, "Time Mode", "0", "Time(s),Time(ms),Samples");
        return true;
    case kSleepMode: frame::listPin(p, &sleepMode, "Sleep Mode", "0", "OFF,ON"); return true;
    case kMonoMode:
        frame::listPin(p, &monoMode, "Midi_to_CV:Mono Mode(Poly Reset)", "0", "On=1,Off=0");
        return true;
    case kGate: frame::audioIn(p, &gate, "Midi_to_CV:Gate(Poly Reset)", "0"); return true;
    default: return false;
    }
}

// The denormal-free tails the feedback path's guard makes (frame/module_traits.h): a burst
// rings through each of the feedback functions long enough for an unflushed tail to fall below
// 1e-38, delays counted in samples (Delay_Time 1.0 is ten samples).
const char* const kFlushedTails[] = {
    "Active=1;Time Mode=2;Mode=0;Delay_Time=1.37;Fbk +/-10=0.9;Damping 0-10=0",
    "Active=1;Time Mode=2;Mode=1;Delay_Time=1.37;Fbk +/-10=0.9;Damping 0-10=0.5",
    "Active=1;Time Mode=2;Mode=1;Delay_Time=0.05;Fbk +/-10=-0.9;Damping 0-10=0",
    "Active=1;Time Mode=2;Mode=1;Delay_Time=2~0.5@0.001;Fbk +/-10=0.8;Damping 0-10=0.3",
    "Active=1;Time Mode=2;Mode=1;Delay_Time=2;Fbk +/-10=0.85~0.05@0.0007;Damping 0-10=0.9",
    "Active=1;Time Mode=2;Mode=0;Delay_Time=5;Fbk +/-10=0.5;Damping 0-10=0.95",
    "Active=1;Time Mode=2;Mode=1;Delay_Time=0.1;Fbk +/-10=0.99;Damping 0-10=0",
    nullptr};

// Delay_Time's reach: the Time Mode's units into the memory of the rate (rate_scales.h,
// memory_size.h), the tables the module itself computes with.
const frame::DelayReach kDelayReach{kTimeMode, rate::kTimeUnits, rate::kTimeUnitCount, kMemorySteps,
                                    kMemoryStepCount};

// What hosts and checks make of the pins (frame/module_traits.h).
bool Module::getPinTraits(int32_t index, frame::PinTraits* t) {
    using namespace frame;
    switch (index) {
    case kAudioIn: *t = mainInput(); return true;
    // Its unit is the Time Mode's.
    case kDelayTime: *t = frame::delayTime(&kDelayReach, kTimeInEveryMode); return true;
    // 10 is the whole signal fed back, or fully damped.
    case kFeedback: *t = setting(PinUnit::TensOfPercent); return true;
    case kDamping: *t = setting(PinUnit::TensOfPercent); return true;
    case kMode: *t = listSetting(); return true;
    // An inserted delay must echo at once, beside the signal it is inserted on.
    case kActive: *t = listSetting(kAllocatingStatus | kOnInPlugin, nullptr, "the delay memory"); return true;
    case kDlyOut: *t = output(nullptr, kWetOutput); return true;
    case kMaxDelay: *t = noPort(); return true;
    case kTimeMode: *t = listSetting(); return true;
    case kSleepMode: *t = listSetting(); return true;
    case kMonoMode: *t = listSetting(kWiredOnly); return true;
    case kGate: *t = sideChain(kWiredOnly); return true;
    default: return false;
    }
}

bool Module::getModuleTraits(frame::ModuleTraits* t) {
    t->moduleClass = int32_t(frame::ModuleClass::Delay);
    // The pointer is handed over without a count; the closing nullptr marks the end, so new
    // entries go before it. The first entry, for example, gives 1.37 x 10 = 13.7 samples and, with
    // Mode 0 and a nonzero Fbk, runs processStaticTimeFeedback.
    t->flushedTails = kFlushedTails;
    t->flushedBy = "the feedback path's guard";
    return true;
}

}  // namespace big_delay

const frame::Identity& frame::moduleIdentity() {
    // Static and declared before identity, so the pointer from about.c_str() stays valid for as
    // long as identity exists.
    static const std::string about = frame::aboutText(
        "BIG Delay with Filtered Feedback (damping)", "Ver:2.90",
        {"Features:",
         "Delay time in (s), (ms) or Samples",
         "Fixed Max Delay Time",
         "MODE:",
         "   Modulated Time Mode: Interpolated Output",
         "   Static Time Mode: Sample Accurate Output",
         "ON/OFF activity switch",
         "Supports Sample Rates to 384Khz",
         "Adaptive Processing",
         "Gate(Poly Reset): Link if used in a Polyphonic chain"});
    static const Identity identity{"ZR_BIGGER_174s_Delay", "174sec_BIGGER_Delay_Damped_ZR2007",
                                   about.c_str(), kDefaultFlags};
    return identity;
}

SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<big_delay::Module>(hostCallback, reserved);
}
