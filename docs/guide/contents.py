"""What the guide holds: a page per deliverable with its sentence, its pictures and its examples.
Pins, about texts, sounds, pictures and CPU figures all come from the modules when the guide is
built; only the sentences here are written by hand."""
from dataclasses import dataclass, field

from guide import figures_effects, figures_multi_osc, figures_osc_a, figures_spectral

# Each picture of the guide: its file name (without .png) and the function that draws it from
# renders; a function returns the picture's caption.
FIGURES = {
    "vol_add_level_curve": figures_effects.level_curve,
    "audio_osc_a_waveforms": figures_osc_a.waveforms,
    "audio_osc_a_wave_modes": figures_osc_a.wave_modes,
    "audio_osc_a_harmonics": figures_osc_a.harmonics,
    "audio_osc_a_freq_limit": figures_osc_a.freq_limit,
    "audio_osc_a_low_rate": figures_osc_a.low_rate,
    "audio_osc_a_sync": figures_osc_a.hard_sync,
    "multi_osc4_mix": figures_multi_osc.mix,
    "multi_osc_out8_outputs": figures_multi_osc.outputs,
    "multi_osc_drift": figures_multi_osc.drift,
    "spectral_osc8_levels": figures_spectral.levels,
    "spectral_osc8_quality": figures_spectral.quality,
    "big_delay_impulse": figures_effects.delay_impulse,
    "line_drop_envelope": figures_effects.drop_envelope,
}


@dataclass(frozen=True)
class Page:
    deliverable: str
    sentence: str                  # the one sentence of the index
    figures: list = field(default_factory=list)
    examples: list = field(default_factory=list)  # names of patches in examples/
    needs_link: bool = False       # plays only with osc_link wired to its "ZR_Osc_Link" input
    notes: list = field(default_factory=list)  # Notes: what a user must know beyond the pin table

    @property
    def card_figure(self):
        return self.figures[0] if self.figures else None


@dataclass(frozen=True)
class Note:
    id: str       # the element id, for links
    title: str
    text: str


# The frequency limit of every oscillator: a frequency, not a share of the sample rate.
LOW_RATES = Note(
    "sample-rates", "Sample rates below 40 kHz",
    "The default Freq Limit of 20000 Hz is a frequency, not a share of the sample rate. At 44.1 kHz and above "
    "it lies under half the rate, but at 22.05 or 32 kHz the harmonics it keeps between half the rate and "
    "20 kHz fold back as non-harmonic tones, as the module's design has it. At such rates set Freq Limit below "
    "half the rate: 10000 Hz at 22.05 kHz, 15000 Hz at 32 kHz. A picture on the audio_osc_a page measures "
    "the fold-back of a 3 kHz saw.")

# The seven modules, in the order of the index.
MODULES = [
    Page("audio_osc_a",
         "A band-limited oscillator with two waveform slots, eleven waveforms and ten ways to combine them, "
         "with hard sync.",
         figures=["audio_osc_a_waveforms", "audio_osc_a_wave_modes", "audio_osc_a_harmonics",
                  "audio_osc_a_freq_limit", "audio_osc_a_low_rate", "audio_osc_a_sync"],
         examples=["audio_osc_a_saw_sweep", "audio_osc_a_dual", "audio_osc_a_sync_sweep"], notes=[LOW_RATES]),
    Page("multi_osc4",
         "Four waves on one root pitch, each with its own waveform, tuning ratio, level and pulse width, "
         "mixed to one output, with analogue drift.",
         figures=["multi_osc4_mix", "multi_osc_drift"],
         examples=["multi_osc_chord", "multi_osc4_pwm"], needs_link=True, notes=[LOW_RATES]),
    Page("multi_osc_out8",
         "Eight such waves, each on an output of its own, for separate treatment of every partial.",
         figures=["multi_osc_out8_outputs", "multi_osc_drift"],
         examples=["multi_osc_out8_stereo", "multi_osc_out8_gated"], needs_link=True, notes=[LOW_RATES]),
    Page("spectral_osc8",
         "An additive oscillator: eight harmonics of one pitch, each at a level you can move at audio rate.",
         figures=["spectral_osc8_levels", "spectral_osc8_quality"],
         examples=["spectral_osc8_moving", "spectral_osc8_sync"],
         notes=[Note("sound-quality", "Sound Quality is shared",
                     "Sound Quality is one setting for every spectral_osc8 in the process: in a SynthEdit "
                     "project, and in a plug-in host for every instance of the plug-in it runs. Changing it on "
                     "one instance changes it on all of them (the last change wins), and an instance opened at "
                     "a new sample rate sets it back to Normal. Drive every instance's Sound Quality from one "
                     "list control, as the module's own about text advises."),
                LOW_RATES]),
    Page("big_delay",
         "A mono delay of up to 174 seconds with feedback through a damping filter; its time can be "
         "modulated.",
         figures=["big_delay_impulse"],
         examples=["big_delay_pluck", "big_delay_flanger"]),
    Page("line_drop",
         "Drops its input to a lower level for a while, over and over, with linear fades.",
         figures=["line_drop_envelope"],
         examples=["line_drop_tone", "line_drop_pump"],
         notes=[Note("defaults", "Its defaults are barely heard",
                     "At its defaults (Active Time 8 s, Drop Out Time 0.5 s, Drop Out Level 0, Fade Time 10 s) a "
                     "fade takes longer than a drop-out lasts, so the gain only dips to about 95% once every "
                     "8.5 s. For a drop-out you hear, set Fade Time at or below Drop Out Time, as the picture and "
                     "the examples below do.")]),
    Page("vol_add",
         "Scales a signal by a level (as it is, or squared) and adds an offset, in one module.",
         figures=["vol_add_level_curve"],
         examples=["vol_add_tremolo", "vol_add_vibrato"]),
]

# The table link: no sound of its own, a short page on how to wire it.
LINK = Page("osc_link",
            "The table link: wire its output to the multi-oscillators' \"ZR_Osc_Link\" input; without it "
            "they play nothing.")

# Which figure the README shows (a copy of it is kept in docs/, checked against the build).
README_FIGURE = "audio_osc_a_waveforms"
