// What the oscillators tell a musician about their pitch pins (frame/module_traits.h's
// descriptions): the pitch tables' convention, the pitch modes and the harmonic limit, said
// the same way by every oscillator that uses them. Panel units, as the host shows them.
// Macros, so that a module joins them with its own words as adjacent string literals: the
// whole text is one constant of the library, built by the compiler, with no code to run.
#ifndef PITCH_PIN_TEXTS_H
#define PITCH_PIN_TEXTS_H

// How a pitch input counts in each Pitch Mode.
#define ZR_PITCH_UNITS                                                                                    \
    " In Oct mode (the default) it is 1 V per octave with 0 V at 13.75 Hz, so the default 5 V is 440 Hz " \
    "(A4) and 6 V is 880 Hz; in Khz mode 1 V per kilohertz (0.44 V is 440 Hz); in Hz mode 1 V per hertz, " \
    "for slow LFOs (2 V is 2 Hz)."

#define ZR_PITCH_MODE_CHOICES                                                                              \
    ": Oct (the default), 1 V per octave with 5 V = 440 Hz, for keyboards and exponential FM; Khz, 1 V per " \
    "kilohertz, linear (a negative pitch runs the wave backwards, for through-zero FM); Hz, 1 V per hertz, "  \
    "for slow LFOs."

#define ZR_MOD_ACCURACY_CHOICES                                                                          \
    "; Low reads it once per processing block (1.3 ms for a block of 64 samples at 48 kHz), cheaper and " \
    "fine for slow modulation. A steady pitch plays the same in both."

// The harmonic limit's default is a frequency, not a share of the sample rate.
#define ZR_LIMIT_AND_RATE                                                                                      \
    " The default 20000 Hz does not follow the sample rate: below 40 kHz it lies above half the rate, and the " \
    "harmonics between fold back as non-harmonic tones (a 3 kHz saw carries them at -10.6 dB at 22.05 kHz, "    \
    "-17.3 dB at 32 kHz), so at such rates set it below half the rate (10000 at 22.05 kHz, 15000 at 32 kHz)."

#define ZR_LIMIT_SWITCH                                                                                        \
    "ON (the default) removes the harmonics above Freq Limit, for clean tones at every pitch; OFF plays every " \
    "harmonic asked for, even above half the sample rate, where they fold back as non-harmonic tones (an "      \
    "effect)."

#define ZR_SYNC_ACCURACY_CHOICES                                                                            \
    "High (the default) places each restart between samples, where the Sync signal crosses 0 V, for clean " \
    "sync sweeps; Low restarts on the first sample above 0 V, cheaper but rougher (it can add noise)."

#endif
