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

    @property
    def card_figure(self):
        return self.figures[0] if self.figures else None


# The seven modules, in the order of the index.
MODULES = [
    Page("audio_osc_a",
         "A band-limited oscillator with two waveform slots, eleven waveforms and ten ways to combine them, "
         "with hard sync.",
         figures=["audio_osc_a_waveforms", "audio_osc_a_wave_modes", "audio_osc_a_harmonics",
                  "audio_osc_a_freq_limit", "audio_osc_a_sync"],
         examples=["audio_osc_a_saw_sweep", "audio_osc_a_dual", "audio_osc_a_sync_sweep"]),
    Page("multi_osc4",
         "Four waves on one root pitch, each with its own waveform, tuning ratio, level and pulse width, "
         "mixed to one output, with analogue drift.",
         figures=["multi_osc4_mix", "multi_osc_drift"],
         examples=["multi_osc_chord", "multi_osc4_pwm"], needs_link=True),
    Page("multi_osc_out8",
         "Eight such waves, each on an output of its own, for separate treatment of every partial.",
         figures=["multi_osc_out8_outputs", "multi_osc_drift"],
         examples=["multi_osc_out8_stereo", "multi_osc_out8_gated"], needs_link=True),
    Page("spectral_osc8",
         "An additive oscillator: eight harmonics of one pitch, each at a level you can move at audio rate.",
         figures=["spectral_osc8_levels", "spectral_osc8_quality"],
         examples=["spectral_osc8_moving", "spectral_osc8_sync"]),
    Page("big_delay",
         "A mono delay of up to 174 seconds with feedback through a damping filter; its time can be "
         "modulated.",
         figures=["big_delay_impulse"],
         examples=["big_delay_pluck", "big_delay_flanger"]),
    Page("line_drop",
         "Drops its input to a lower level for a while, over and over, with linear fades.",
         figures=["line_drop_envelope"],
         examples=["line_drop_tone", "line_drop_pump"]),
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
